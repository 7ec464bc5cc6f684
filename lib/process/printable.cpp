/*
 * Escapes the control characters of a text, and returns the text unchanged when it holds none.
 */
#include "process/printable.h"

#include <algorithm>

namespace polygcd {

std::string printable_text(const std::string &text) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    // A backslash alone does not count here: it is doubled only when some control character makes
    // escapes appear in the result.
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    static const std::string named = "\n\t\r\v\f\\", letters = "ntrvf\\";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (const std::size_t at = named.find(c); at != std::string::npos) {
            out += '\\';
            out += letters[at];
        } else if (control(c)) {
            out += "\\x";
            // The byte 0x1b splits into 1 and 11, giving \x1b.
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace polygcd
