// Test input shown in test names, with control and non-ASCII bytes escaped.
#pragma once

#include <string>

inline std::string printable(const std::string &text) {
    const char *hex = "0123456789abcdef";
    std::string s = "\"";
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\') {
            s += static_cast<char>(ch);
        } else {
            s += "\\x";
            s += hex[ch >> 4];
            s += hex[ch & 15];
        }
    }
    return s + "\"";
}
