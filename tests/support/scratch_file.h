// A file with given contents in a fresh temporary directory, removed with
// the fixture.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class scratch_file {
public:
    scratch_file(const std::string &name, const std::string &contents)
    {
        char dir[] = "/tmp/qelmhost-XXXXXX";
        dir_ = mkdtemp(dir) ? dir : "/tmp";
        path_ = dir_ + "/" + name;
        FILE *f = std::fopen(path_.c_str(), "wb");
        if (f) {
            std::fwrite(contents.data(), 1, contents.size(), f);
            std::fclose(f);
        }
    }
    ~scratch_file()
    {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    const std::string &path() const { return path_; }

private:
    std::string dir_, path_;
};
