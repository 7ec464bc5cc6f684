// A program's output taken apart, for black-box tests.
#pragma once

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
