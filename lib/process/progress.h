// A status line on standard error for long runs, shown only when standard
// error is a terminal: written over in place, cut to the terminal's width,
// and erased before anything else is written there, before the results are
// printed, and when SIGINT or SIGTERM ends the run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace polygcd {

// Shows line as the status, unless standard error is not a terminal or the
// last update was under a quarter of a second ago.
void show_progress(const std::string &line);

// Erases the status line, if one is shown.
void clear_progress();

// Erases it and runs write (a result line) with no status line drawn
// meanwhile, whichever thread reports progress: their updates are skipped.
void without_progress(const std::function<void()> &write);

// Erases it, and shows no more: for the end of a run, whatever another
// thread still reports.
void end_progress();

// For the tests: the status line's bytes go to output instead of standard
// error, as if that were a terminal; nullptr sends them back.
using StatusOutput = void (*)(const std::string &bytes);
void send_status_to(StatusOutput output);

// Whether a status line is shown, as a stop signal's cleanup sees it.
bool status_line_shown();

// Columns a status line may take on a terminal of this many columns (0: not
// known, as on a serial line, taken as 80): one less, so that the cursor
// never wraps to a row the next rewrite would not reach.
std::size_t status_line_width(unsigned short columns);

// How long a run waits before it shows what only a longer run makes worth
// showing (polygcd's status line, the sweep's guess at the time left): a
// second, or the seconds in POLYGCD_PROGRESS_DELAY, which the tests set so
// that what they see does not hang on the machine's speed.
double progress_delay();

// The longest duration duration_text writes as such: a million hours.
constexpr double longest_duration = 3.6e9;

// "12 s", "3 min 5 s", "1 h 2 min": a duration for a status line; above
// longest_duration, "over 1000000 h".
std::string duration_text(double seconds);

} // namespace polygcd
