// A status line on standard error for long runs, shown only when standard
// error is a terminal: written over in place, and erased before anything
// else is written there or the results are printed.
#pragma once

#include <string>

namespace polygcd {

// Shows line as the status, unless standard error is not a terminal or the
// last update was under a quarter of a second ago.
void show_progress(const std::string &line);

// Erases the status line, if one is shown.
void clear_progress();

// "12 s", "3 min 5 s", "1 h 2 min": a duration for a status line.
std::string duration_text(double seconds);

} // namespace polygcd
