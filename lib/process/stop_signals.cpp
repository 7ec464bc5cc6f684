/*
 * Keeps a small table of cleanups that one signal handler runs in the order they were registered,
 * before it raises the signal again under its default action. The two set functions build masks
 * from the same list of signals.
 */
#include "process/stop_signals.h"

#include <atomic>
#include <mutex>

namespace polygcd {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int max_cleanups = 4;

StopCleanup cleanups[max_cleanups];
std::atomic<int> cleanup_count{0};
std::once_flag installed;

void on_signal(int sig) {
    const int n = cleanup_count.load();
    for (int i = 0; i < n; ++i)
        cleanups[i]();
    // The signal stays blocked while its handler runs, so the raised one is delivered, and ends
    // the process, when on_signal returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

void install() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : stop_signals) {
        struct sigaction old = {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN)
            sigaction(sig, &sa, nullptr);
    }
}

} // namespace

void on_stop_signal(StopCleanup cleanup) {
    std::call_once(installed, install);
    with_stop_signals_blocked([&] {
        const int n = cleanup_count.load();
        if (n < max_cleanups) {
            cleanups[n] = cleanup;
            // The count moves after the slot is filled, so the handler does not call an empty
            // slot.
            cleanup_count.store(n + 1);
        }
        return 0;
    });
}

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : stop_signals)
        sigaddset(&set, sig);
    return set;
}

sigset_t stop_signals_not_ignored() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : stop_signals) {
        struct sigaction now = {};
        sigaction(sig, nullptr, &now);
        if (now.sa_handler != SIG_IGN)
            sigaddset(&set, sig);
    }
    return set;
}

} // namespace polygcd
