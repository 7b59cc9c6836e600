// A count as messages give it: 262144 as "262,144".
#pragma once

#include <cstddef>
#include <string>

inline std::string with_thousands(size_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}
