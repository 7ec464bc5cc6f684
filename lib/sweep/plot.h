// Drawing a sweep's table with gnuplot.
#pragma once

#include <string>
#include <vector>

namespace polygcd {

// One curve of a plot: its name in the legend and one time per size;
// optionally an error bar per size (low..high), and a fitted power law
// seconds ~ fit_c * size^fit_k drawn dashed beside the points.
struct Curve {
    std::string name;
    std::vector<double> seconds;
    std::vector<double> low = {}, high = {}; // empty: no error bars
    bool fitted = false;
    double fit_c = 0, fit_k = 0;
};

// What a plot shows: its title, the sizes along x, a curve of times per
// computation.
struct Figure {
    std::string title;
    std::string ylabel = "seconds"; // what the times are
    std::vector<long> sizes;
    std::vector<Curve> curves; // a legend is drawn when there is more than one
    bool log = false;          // both axes logarithmic
    double crossover = 0;      // a size to mark with a vertical line; 0 for none
};

// Draws the curves of figure, seconds against size, into file: SVG when its
// name ends in ".svg", PNG when it ends in ".png". gnuplot, started with its
// default settings, reads script and data on its standard input and writes
// the image to its standard output; no name of the caller's ever reaches it.
// The image goes to a scratch file beside file, every write checked through
// to the close, and is renamed over file only once complete; on any failure,
// or on SIGINT, SIGTERM or SIGHUP meanwhile, gnuplot is stopped and the
// scratch file removed (a signal then ends the process as it would have).
//
// Errors come back as a one-line reason, empty on success, because the
// program decides how a failed plot ends and words its message.
std::string plot(const Figure &figure, const std::string &file);

// The ticks of a logarithmic axis from low to high (0 < low < high), as
// gnuplot's "set xtics (...)" takes them: 1, 2 and 5 times the powers of
// ten between them, every digit's where those are fewer than four, and
// round numbers at an even step where even those are fewer than three, so
// that any range has three labels at least (gnuplot's own would label only
// the powers of ten, one or none over a narrow range).
std::string log_ticks(double low, double high);

// Whether plot() can draw into a file of this name.
bool plottable(const std::string &file);

} // namespace polygcd
