// The objects of bake's and check's --json output, read the simple way
// the tests need: each object on a line of its own, its keys by pattern.
#pragma once

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// One object of the --json array; the tool prints each on a line of its own.
struct json_object {
    std::string line;

    std::string text(const std::string &key) const
    {
        std::smatch m;
        const std::regex pattern("\"" + key + "\": (\"([^\"]*)\"|null)");
        if (!std::regex_search(line, m, pattern))
            return "<missing>";
        return m[1] == "null" ? "<null>" : std::string(m[2]);
    }
    double number(const std::string &key) const
    {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("\"" + key + "\": ([-0-9.eE+]+)")))
            return NAN;
        return std::stod(m[1]);
    }
    std::vector<double> triple(const std::string &key) const
    {
        std::smatch m;
        const std::string number = "([-0-9.eE+]+)";
        if (!std::regex_search(
                line, m, std::regex("\"" + key + "\": \\[" + number + ", " + number + ", " + number + "\\]")))
            return {};
        return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    }
};

inline std::vector<json_object> json_objects(const std::string &out)
{
    std::vector<json_object> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("{\"object\"") != std::string::npos)
            objects.push_back({line});
    return objects;
}
