// A test's directory before and after a run: every regular file under it
// with its bytes, and "@" in a case's text standing for the directory.
#pragma once

#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline std::string with_dir(std::string text, const std::string &dir)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
        text.replace(at, 1, dir);
    return text;
}

// Every regular file under `dir` with its bytes, by path relative to `dir`.
inline std::map<std::string, std::vector<unsigned char>> contents(const std::filesystem::path &dir)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), dir).string()] = read_bytes(entry.path().string());
    return files;
}
