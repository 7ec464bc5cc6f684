#include "sweep/plot.h"
#include "process/child.h"
#include "process/stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iomanip>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace polygcd {

namespace {

bool ends_with(const std::string &s, const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string directory_of(const std::string &file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// A gnuplot string literal: single quotes, which take no escapes but a
// doubled quote. Control characters, which would end the command, go.
std::string quoted(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "''";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            q += c;
    }
    return q + "'";
}

// The whole script, data included as a datablock. The output is gnuplot's
// standard output, its default. No "set encoding": without a locale gnuplot
// would warn on it, and every text here is ASCII.
} // namespace

std::string log_ticks(double low, double high) {
    std::vector<double> ticks;
    const int first = static_cast<int>(std::floor(std::log10(low))),
              last = static_cast<int>(std::ceil(std::log10(high)));
    for (const std::vector<int> &digits :
         {std::vector<int>{1, 2, 5}, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
        ticks.clear();
        for (int k = first; k <= last; ++k)
            for (int d : digits) {
                const double tick = d * std::pow(10.0, k);
                if (tick >= low * (1 - 1e-9) && tick <= high * (1 + 1e-9))
                    ticks.push_back(tick);
            }
        if (ticks.size() >= 4)
            break;
    }
    if (ticks.size() < 3) {
        // Too narrow for those: round numbers at an even step, four or more.
        const double want = (high - low) / 4, unit = std::pow(10.0, std::floor(std::log10(want)));
        double step = 10 * unit;
        for (double m : {1.0, 2.0, 5.0})
            if (m * unit >= want) {
                step = m * unit;
                break;
            }
        ticks.clear();
        for (double t = std::ceil(low / step) * step; t <= high * (1 + 1e-12); t += step)
            ticks.push_back(t);
    }
    std::string text;
    char number[32];
    for (double t : ticks) {
        std::snprintf(number, sizeof number, "%.10g", t);
        text += (text.empty() ? "" : ", ") + std::string(number);
    }
    return text;
}

namespace {

std::string script(const Figure &figure, bool svg) {
    std::ostringstream s;
    s.precision(9);
    if (svg)
        s << "set terminal svg size 640,400 font 'sans,12' noenhanced background 'white'\n";
    else
        s << "set terminal pngcairo size 640,400 font 'sans,10' noenhanced\n";
    s << "set title " << quoted(figure.title) << "\n"
      << "set xlabel 'size (coefficients per polynomial)'\n"
      << "set ylabel " << quoted(figure.ylabel) << "\n"
      << "set grid\n";
    // Times rise to the right; a logarithmic plot keeps its bottom right free.
    if (figure.curves.size() > 1)
        s << (figure.log ? "set key bottom right\n" : "set key top left\n");
    else
        s << "set key off\n";

    // The ranges are set here: one size, or times that are all zero, would
    // leave gnuplot an empty range and a warning.
    const auto [min_size, max_size] = std::minmax_element(figure.sizes.begin(), figure.sizes.end());
    double max_seconds = 0, min_positive = 0;
    for (const Curve &c : figure.curves)
        for (const std::vector<double> *times : {&c.seconds, &c.low, &c.high})
            for (double t : *times) {
                max_seconds = std::max(max_seconds, t);
                if (t > 0 && (min_positive == 0 || t < min_positive))
                    min_positive = t;
            }
    if (figure.log) {
        s << "set logscale xy\n";
        s << "set xrange [" << std::max(*min_size, 1L) / 1.25 << ":" << *max_size * 1.25 << "]\n";
        const double low_size = static_cast<double>(std::max(*min_size, 1L)) / 1.25,
                     high_size = static_cast<double>(*max_size) * 1.25;
        s << "set xtics (" << log_ticks(low_size, high_size) << ")\n";
        const double low_time = min_positive == 0 ? 1e-7 : min_positive / 1.5,
                     high_time = min_positive == 0 ? 1e-5 : max_seconds * 1.5;
        s << "set yrange [" << low_time << ":" << high_time << "]\n";
        s << "set ytics (" << log_ticks(low_time, high_time) << ")\n"
          << "set format y '%g'\n";
    } else {
        if (*min_size == *max_size)
            s << "set xrange [" << *min_size - 1 << ":" << *max_size + 1 << "]\n";
        if (max_seconds == 0)
            s << "set yrange [0:1e-6]\n";
        else
            s << "set yrange [0:*]\n";
    }

    if (figure.crossover > 0)
        s << "set arrow from first " << figure.crossover << ", graph 0 to first "
          << figure.crossover << ", graph 1 nohead dashtype 3 linecolor 'gray30'\n"
          << "set label " << quoted("crossover " + std::to_string(std::lround(figure.crossover)))
          << " at first " << figure.crossover << ", graph 0.95 right offset -0.5, 0\n";

    // A point that logarithmic axes cannot show is NaN, which gnuplot skips.
    // Each curve takes a column, and two more for its error bars.
    s << "$data << EOD\n";
    for (std::size_t i = 0; i < figure.sizes.size(); ++i) {
        const bool size_ok = !figure.log || figure.sizes[i] > 0;
        const auto put = [&](double t) {
            if (size_ok && (!figure.log || t > 0))
                s << ' ' << t;
            else
                s << " NaN";
        };
        s << figure.sizes[i];
        for (const Curve &c : figure.curves) {
            put(c.seconds[i]);
            if (!c.low.empty()) {
                put(c.low[i]);
                put(c.high[i]);
            }
        }
        s << '\n';
    }
    s << "EOD\n";
    s << "plot ";
    std::size_t column = 2;
    for (std::size_t k = 0; k < figure.curves.size(); ++k) {
        const Curve &c = figure.curves[k];
        const std::size_t color = k + 1;
        s << (k ? ", " : "") << "$data using 1:" << column
          << " with linespoints pointtype 7 pointsize 0.8 linewidth 1.5 linecolor " << color
          << " title " << quoted(c.name);
        if (!c.low.empty()) {
            s << ", $data using 1:" << column << ':' << column + 1 << ':' << column + 2
              << " with yerrorbars pointtype 0 linecolor " << color << " notitle";
            column += 2;
        }
        if (c.fitted) {
            std::ostringstream k_text;
            k_text.precision(3);
            k_text << std::fixed << std::setprecision(2) << c.fit_k;
            s << ", " << c.fit_c << " * x**" << c.fit_k
              << " with lines dashtype 2 linewidth 1 linecolor " << color << " title "
              << quoted("fit: size^" + k_text.str());
        }
        ++column;
    }
    s << "\n";
    return s.str();
}

// What a stop signal's cleanup needs: the gnuplot child and the scratch
// image. Changed only with the stop signals blocked.
volatile pid_t plot_child = 0;
char plot_scratch[4096];
volatile sig_atomic_t plot_scratch_set = 0;

// Only async-signal-safe calls: stop gnuplot, remove the scratch file.
void clean_up_plot() {
    if (plot_child > 0)
        kill(plot_child, SIGTERM);
    if (plot_scratch_set)
        unlink(plot_scratch);
}

// For the life of a plot: the cleanup on a stop signal, and SIGPIPE ignored.
struct SignalGuard {
    struct sigaction saved_pipe = {};
    SignalGuard() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            on_stop_signal(clean_up_plot);
        }
        // gnuplot may die before it has read the whole script: that is a
        // failed write (EPIPE), not the end of this program.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved_pipe);
    }
    ~SignalGuard() {
        with_stop_signals_blocked([] {
            plot_child = 0;
            return plot_scratch_set = 0;
        });
        sigaction(SIGPIPE, &saved_pipe, nullptr);
    }
    // The signals gnuplot starts with at their default: those not ignored
    // when the plot began, here and in gnuplot.
    sigset_t child_defaults() const {
        sigset_t set = stop_signals_not_ignored();
        if (saved_pipe.sa_handler != SIG_IGN)
            sigaddset(&set, SIGPIPE);
        return set;
    }
};

std::string trimmed(const std::string &line) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    return line.substr(start, line.find_last_not_of(" \t\r") + 1 - start);
}

// The line of gnuplot's complaints that says why it failed, for a one-line
// message: its first error ("line N: ..." but not "line N: warning: ..."),
// otherwise its first line. Warnings and their details may come before it.
std::string error_line(const std::string &text) {
    std::string first;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty())
            continue;
        if (first.empty())
            first = line;
        const std::size_t colon = line.find(": ");
        const bool numbered = line.rfind("line ", 0) == 0 && colon != std::string::npos &&
                              colon > 5 && line.find_first_not_of("0123456789", 5) == colon;
        if (numbered && line.compare(colon + 2, 8, "warning:") != 0)
            return line;
    }
    return first;
}

// Runs gnuplot on the script and copies its standard output into out.
// Returns "" or the reason it failed; write_error is set when the failure
// was writing out (errno kept in it).
std::string run_gnuplot(const std::string &text, int out, const SignalGuard &guard,
                        int &write_error) {
    Child gnuplot;
    gnuplot.program = "gnuplot";
    gnuplot.args = {"--default-settings"};
    gnuplot.input = text;
    gnuplot.copy_output_to = out;
    gnuplot.error_limit = 1 << 16;
    // gnuplot starts with default signal handling, but for the signals
    // ignored when the plot began, and nothing blocked.
    const sigset_t defaults = guard.child_defaults();
    gnuplot.signal_defaults = &defaults;
    gnuplot.running = &plot_child;
    const ChildResult r = run_child(gnuplot);
    write_error = r.write_error;
    if (!r.not_started.empty())
        return "cannot run gnuplot: " + r.not_started;
    if (write_error != 0)
        return "";
    if (r.exit_status != 0) {
        const std::string line = error_line(r.err);
        if (!line.empty())
            return "gnuplot failed: " + line;
        if (r.signal != 0)
            return "gnuplot failed: ended by signal " + std::to_string(r.signal);
        return "gnuplot failed: exit status " + std::to_string(r.exit_status);
    }
    return "";
}

} // namespace

bool plottable(const std::string &file) {
    return ends_with(file, ".svg") || ends_with(file, ".png");
}

std::string plot(const Figure &figure, const std::string &file) {
    if (!plottable(file))
        return "the plot file must end in .svg or .png";
    if (figure.sizes.empty())
        return "nothing to plot";
    const std::string text = script(figure, ends_with(file, ".svg"));

    SignalGuard guard;
    std::string scratch = directory_of(file) + "/.polygcd-plot-XXXXXX";
    const int fd = with_stop_signals_blocked([&] {
        const int f = mkstemp(scratch.data());
        if (f >= 0 && scratch.size() < sizeof plot_scratch) {
            std::memcpy(plot_scratch, scratch.c_str(), scratch.size() + 1);
            plot_scratch_set = 1;
        }
        return f;
    });
    if (fd < 0)
        return "cannot write " + file + ": " + std::strerror(errno);
    const auto drop_scratch = [&] {
        with_stop_signals_blocked([&] {
            unlink(scratch.c_str());
            return plot_scratch_set = 0;
        });
    };
    const auto give_up = [&](const std::string &reason) {
        close(fd);
        drop_scratch();
        return reason;
    };
    // A scratch file is private; the finished image gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    int write_error = 0;
    const std::string failed = run_gnuplot(text, fd, guard, write_error);
    if (write_error != 0)
        return give_up("cannot write " + file + ": " + std::strerror(write_error));
    if (!failed.empty())
        return give_up(failed);
    struct stat st = {};
    if (fstat(fd, &st) == 0 && st.st_size == 0)
        return give_up("gnuplot failed: it wrote no image");
    // The image is complete only once the system has it: fsync and close
    // report what a full disk deferred.
    if (fsync(fd) != 0 && errno != EINVAL)
        return give_up("cannot write " + file + ": " + std::strerror(errno));
    const auto failed_write = [&](int error) {
        drop_scratch();
        return "cannot write " + file + ": " + std::strerror(error);
    };
    if (close(fd) != 0)
        return failed_write(errno);
    // Once renamed, the scratch file is the image: no handler may remove it.
    int rename_error = 0;
    with_stop_signals_blocked([&] {
        if (std::rename(scratch.c_str(), file.c_str()) == 0)
            plot_scratch_set = 0;
        else
            rename_error = errno;
        return 0;
    });
    return rename_error == 0 ? "" : failed_write(rename_error);
}

} // namespace polygcd
