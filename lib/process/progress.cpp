#include "process/progress.h"
#include "process/stop_signals.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace polygcd {

namespace {

using clock = std::chrono::steady_clock;

// The state of standard error's one status line, which the thread of
// euklid may update while another prints: all under one lock, which a
// result being written holds too (so it is recursive: a failed write ends
// the run through fail(), which erases the line). shown is read by the
// signal handler too; ended stops all further lines.
std::recursive_mutex line_lock;
volatile std::sig_atomic_t shown = 0;
bool ended = false;
clock::time_point last_update;

constexpr char erase[] = "\r\033[K";

// Where the line goes instead of standard error, for the tests.
StatusOutput status_output = nullptr;

void emit(const std::string &bytes) {
    if (status_output != nullptr) {
        status_output(bytes);
        return;
    }
    std::fputs(bytes.c_str(), stderr);
    std::fflush(stderr);
}

bool on_terminal() {
    static const bool terminal = isatty(2) == 1;
    return terminal;
}

// A stop signal while the line is shown: erase it. Only async-signal-safe calls.
void erase_on_stop() {
    if (shown)
        (void)!write(2, erase, sizeof erase - 1);
}

// The cleanup goes in with the first line shown.
void handle_stop_signals() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        on_stop_signal(erase_on_stop);
    }
}

std::size_t line_width() {
    winsize ws = {};
    return status_line_width(ioctl(2, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0);
}

} // namespace

void show_progress(const std::string &line) {
    if (!on_terminal() && status_output == nullptr)
        return;
    // While a result is written, the line waits for the next update.
    const std::unique_lock<std::recursive_mutex> lock(line_lock, std::try_to_lock);
    if (!lock.owns_lock() || ended)
        return;
    const clock::time_point now = clock::now();
    if (shown && now - last_update < std::chrono::milliseconds(250))
        return;
    last_update = now;
    handle_stop_signals();
    // Marked as shown before it is written: a signal that comes as soon as
    // the line appears must find it marked, or the line stays on the
    // terminal after the program has ended.
    shown = 1;
    // Back to the start of the line, the text, then erase what an older,
    // longer line left.
    emit("\r" + line.substr(0, line_width()) + "\033[K");
}

namespace {

void erase_line() {
    if (!shown)
        return;
    emit(erase);
    shown = 0;
}

} // namespace

void clear_progress() {
    const std::lock_guard<std::recursive_mutex> lock(line_lock);
    erase_line();
}

void without_progress(const std::function<void()> &write) {
    const std::lock_guard<std::recursive_mutex> lock(line_lock);
    erase_line();
    write();
}

void end_progress() {
    const std::lock_guard<std::recursive_mutex> lock(line_lock);
    erase_line();
    ended = true;
}

void send_status_to(StatusOutput output) {
    const std::lock_guard<std::recursive_mutex> lock(line_lock);
    status_output = output;
}

bool status_line_shown() { return shown != 0; }

std::size_t status_line_width(unsigned short columns) {
    return static_cast<std::size_t>(columns > 0 ? columns : 80) - 1;
}

double progress_delay() {
    static const double delay = [] {
        const char *text = std::getenv("POLYGCD_PROGRESS_DELAY");
        char *end = nullptr;
        const double d = text != nullptr ? std::strtod(text, &end) : 1;
        return text != nullptr && (end == text || *end != '\0' || !(d >= 0)) ? 1 : d;
    }();
    return delay;
}

std::string duration_text(double seconds) {
    if (!(seconds <= longest_duration)) // NaN too
        return "over 1000000 h";
    const long s = seconds > 0 ? std::lround(seconds) : 0;
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

} // namespace polygcd
