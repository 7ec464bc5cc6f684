#include "progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace polygcd {

namespace {

using clock = std::chrono::steady_clock;

// The state of standard error's one status line.
bool shown = false;
clock::time_point last_update;

bool on_terminal() {
    static const bool terminal = isatty(2) == 1;
    return terminal;
}

} // namespace

void show_progress(const std::string &line) {
    if (!on_terminal())
        return;
    const clock::time_point now = clock::now();
    if (shown && now - last_update < std::chrono::milliseconds(250))
        return;
    last_update = now;
    // Back to the start of the line, the text, then erase what an older,
    // longer line left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown = true;
}

void clear_progress() {
    if (!shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown = false;
}

std::string duration_text(double seconds) {
    const long s = std::lround(seconds);
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

} // namespace polygcd
