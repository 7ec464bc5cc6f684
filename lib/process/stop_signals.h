// The one owner of the signals that stop a run from outside (SIGINT,
// SIGTERM, SIGHUP): on one, what the program registered to clean up runs
// (the status line is erased, a plot's gnuplot stopped and its scratch file
// removed), then the process ends as the signal would have ended it. A
// signal that whoever started the program ignored (nohup, a background job
// of a shell) stays ignored.
#pragma once

#include <csignal>

namespace polygcd {

// A cleanup: only async-signal-safe calls, and only on state it reads
// atomically or with the stop signals blocked (with_stop_signals_blocked).
using StopCleanup = void (*)();

// Runs cleanup on a stop signal from now on, after those registered before;
// the handler goes in with the first one. At most four.
void on_stop_signal(StopCleanup cleanup);

// The stop signals; and those of them not ignored when the handler went in
// (or now, before it has), which a child the program starts should take at
// their default.
sigset_t stop_signal_set();
sigset_t stop_signals_not_ignored();

// f() with the stop signals blocked, so that a cleanup never sees half of a
// change to what it cleans up.
template <class F> auto with_stop_signals_blocked(F f) {
    const sigset_t set = stop_signal_set();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    auto result = f();
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return result;
}

} // namespace polygcd
