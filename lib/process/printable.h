// Text from outside, made safe to quote in a one-line message.
#pragma once

#include <string>

namespace polygcd {

// text as it may appear inside a one-line message: control characters are
// written as C writes them in a string literal (\n, \t, \x1b, ...), and a
// backslash that would then be ambiguous as \\.
std::string printable_text(const std::string &text);

} // namespace polygcd
