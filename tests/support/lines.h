// A program's output taken apart, for black-box tests.
#pragma once

#include <NTL/ZZ_pX.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The lines of out, without their newlines.
inline std::vector<std::string> lines(const std::string &out) {
    std::vector<std::string> all;
    std::istringstream s(out);
    for (std::string line; std::getline(s, line);)
        all.push_back(line);
    return all;
}

// A polynomial of the output's bracketed form, under the current modulus;
// text that does not read as one fails the test.
inline NTL::ZZ_pX poly(const std::string &text) {
    std::istringstream s(text);
    NTL::ZZ_pX x;
    s >> x;
    EXPECT_FALSE(s.fail()) << text;
    return x;
}
