// What the fuzz targets share: a private scratch directory for the files a
// run reads and writes, the plug-in loaded once as the host loads it, and
// the host's messages kept instead of printed.
#pragma once

#include "standin/standin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

// Stops the run with a report libFuzzer records as a crash, and the input.
[[noreturn]] inline void fail(const std::string &why)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", why.c_str());
    std::abort();
}

inline void check(bool condition, const std::string &why)
{
    if (!condition)
        fail(why);
}

// A directory of its own per process, removed when the process exits.
inline const std::filesystem::path &scratch()
{
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelmprims-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            fail("cannot make a scratch directory");
        return std::filesystem::path(pattern);
    }();
    // Registered once the path exists, so it runs before the path's own
    // destructor does.
    static const bool removed_at_exit = std::atexit([] {
                                            std::error_code ignored;
                                            std::filesystem::remove_all(scratch(), ignored);
                                        })
                                        == 0;
    (void)removed_at_exit;
    return dir;
}

// The readers take a path, as the host's File > Open does.
inline std::string write_input(const std::string &name, const uint8_t *data, size_t size)
{
    const std::string path = (scratch() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    if (!out)
        fail("cannot write the input to " + path);
    return path;
}

// The messages the host was asked to show during one input.
inline std::vector<std::string> &messages()
{
    static std::vector<std::string> kept;
    return kept;
}

inline void keep_messages()
{
    host_set_message_sink([](host_message_kind, const std::string &text) { messages().push_back(text); });
    host_set_progress_sink([](const host_progress_event &) {});
}

// Loaded once for the whole run; never unloaded, so its code stays mapped
// for symbolised reports at exit.
inline void load_plugin(const char *path)
{
    static host_plugin *loaded = nullptr;  // held, so the leak check sees it
    std::string error;
    loaded = host_load_plugin(path, &error);
    if (!loaded)
        fail(error);
}

}  // namespace fuzz
