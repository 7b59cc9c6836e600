// A fresh directory per test, removed with everything in it afterwards,
// and small helpers to look at the files a test leaves there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

class scratch_dir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in this string's own buffer, so the pattern has to be a
        // modifiable local; afterwards it holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "qelmprims-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // A test may have taken permissions away from the directory. Without the owner's read,
        // write and search bits an unprivileged user could not empty it. The error_code overloads
        // keep a failed clean-up from throwing out of TearDown.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir, ignored);
    }

    std::string path(const std::string &name) const { return (dir / name).string(); }

    // The names in the directory, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            result.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order; sorting lets a test compare the
        // list with a literal one.
        std::sort(result.begin(), result.end());
        return result;
    }

    // A folder "logs" in the directory, made if missing, for the tool's own
    // files (so that they do not mix with the files a test looks at).
    std::string logs() const
    {
        const std::string logs = path("logs");
        std::filesystem::create_directories(logs);
        return logs;
    }

    // Writes `text` as the file `name` in the directory.
    void write(const std::string &name, const std::string &text) const;

    std::filesystem::path dir;
};

inline std::vector<unsigned char> read_bytes(const std::string &path)
{
    // A file that cannot be opened reads as an empty vector, so callers check the size or the
    // contents to notice it.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string read_text(const std::string &path)
{
    std::vector<unsigned char> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 18-byte header every sculpt map starts with.
inline const std::vector<unsigned char> &sculpt_map_header()
{
    static const std::vector<unsigned char> header = {0, 0, 2, 0,  0, 0,  0, 0,  0,
                                                      0, 0, 0, 64, 0, 64, 0, 24, 0};
    return header;
}

// A complete all-black sculpt map file.
inline std::vector<unsigned char> black_sculpt_map()
{
    std::vector<unsigned char> bytes = sculpt_map_header();
    // 12306 is the 18 header bytes plus 64 * 64 pixels of 3 bytes (12288). resize keeps the header
    // and fills only the new bytes with zero.
    bytes.resize(12306, 0);
    return bytes;
}

inline void scratch_dir::write(const std::string &name, const std::string &text) const
{
    write_bytes(path(name), std::vector<unsigned char>(text.begin(), text.end()));
}
