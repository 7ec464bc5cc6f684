// How a run of the program ends when something goes wrong: one message line
// on standard error and exit status 1, never an abort. Ending the process is
// the right report where there is no caller to return to: the library's own
// errors, raised deep inside its arithmetic, and the programs' last word.
// Most modules return their errors instead (polytext: an enum; plot: a
// reason string; euklid: try_euklid), so that callers choose the message.
// The library for callers (polygcd/polygcd.h) never calls fail(): what it
// cannot return, such as a POLYGCD_KERNEL that names no kernel this
// processor runs or mereni's krok below 1, it raises as the number library
// raises its errors, which install_error_handler routes here.
#pragma once

#include "process/printable.h"

#include <ostream>
#include <string>

namespace polygcd {

// Writes msg (without any trailing newlines it carries) and one newline to
// standard error, then ends the process with exit status 1. Output that was
// flushed stays on standard output; anything still buffered is dropped, so no
// half-written result appears.
[[noreturn]] void fail(const char *msg);

// For a run of several problems: fail()'s message is prefixed with
// "problem N: " while N is above 0, and out, where set, is flushed first, so
// that the lines of the problems before are not lost with the buffer.
void set_failure_problem(long n);
void set_failure_output(std::ostream *out);

// Flushes out, then ends the run with "error writing standard output" when
// any write to it failed: output that is lost is a failure, not a success.
void flush_or_fail(std::ostream &out);

// A bad command line: "program: msg" on standard error, msg with control
// characters escaped (printable_text), then exit status 2.
[[noreturn]] void usage_error(const char *program, const std::string &msg);

// Routes the number library's errors through fail(). The library either
// throws (when built with exceptions) or reports through its callbacks and
// aborts (when built without); with this in place the latter ends through
// fail() before the abort is reached. Call it first thing in main.
void install_error_handler();

// Ends the run through fail() with the message of the exception in flight:
// for use in a catch (...) block around the program's work.
[[noreturn]] void fail_current_exception();

} // namespace polygcd
