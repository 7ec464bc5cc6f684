// Drawing a sweep's table with gnuplot.
#pragma once

#include "mereni.h"

#include <string>
#include <vector>

namespace polygcd {

// Draws seconds against size, one point per row, into file: SVG when its name
// ends in ".svg", PNG when it ends in ".png". gnuplot receives the file name,
// the data and the title as arguments of a fixed script, never as script text.
// The image is written to a scratch file beside file and renamed over it only
// once gnuplot has succeeded. Returns an empty string on success, otherwise
// the reason it failed.
std::string plot(const std::vector<Timing> &rows, const std::string &file,
                 const std::string &title);

// Whether plot() can draw into a file of this name.
bool plottable(const std::string &file);

} // namespace polygcd
