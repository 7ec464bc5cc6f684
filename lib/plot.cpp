/*
 * Draws a timing table by running gnuplot on a fixed script, with three scratch files made up
 * front: the script, the data and the image. Each step returns its error text at once, and the
 * Scratch object then deletes what was created so far. Only after gnuplot exits with status 0 is
 * the image renamed to the requested name, so a failed run leaves an existing plot as it was.
 */
#include "plot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace polygcd {

namespace {

// The script reads everything that varies from its arguments:
// ARG1 output file, ARG2 data file, ARG3 "svg" or "png", ARG4 title.
constexpr const char *script = R"gp(set encoding utf8
if (ARG3 eq "svg") {
    set terminal svg size 640,400 font "sans,12" noenhanced background "white"
} else {
    set terminal pngcairo size 640,400 font "sans,10" noenhanced
}
set output ARG1
set title ARG4
set xlabel "size (coefficients per polynomial)"
set ylabel "seconds"
set key off
set grid
# One size, or times that are all zero, would leave an empty range.
stats ARG2 using 1 name "X" nooutput
stats ARG2 using 2 name "Y" nooutput
if (X_min == X_max) { set xrange [X_min - 1 : X_max + 1] }
if (Y_max == 0) { set yrange [0:1e-6] } else { set yrange [0:*] }
plot ARG2 using 1:2 with linespoints pointtype 7 pointsize 0.8 linewidth 1.5
)gp";

bool ends_with(const std::string &s, const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    // The length test must come first, or the subtraction would wrap for a short name.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "out/a.svg" gives "out", "a.svg" gives "." and "/a.svg" gives "/", where cutting at the slash
// would leave an empty name.
std::string directory_of(const std::string &file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Removes the scratch files whatever way plot() returns.
struct Scratch {
    std::vector<std::string> files;
    ~Scratch() {
        for (const std::string &f : files)
            std::remove(f.c_str());
    }
};

// templ is taken by value because mkstemps overwrites its six X's in place. suffix_length counts
// the characters after them, 3 for ".gp". The descriptor is closed but the file stays, which
// reserves the name for later opening.
bool make_scratch(Scratch &scratch, std::string templ, int suffix_length, std::string &name) {
    int fd = mkstemps(templ.data(), suffix_length);
    if (fd < 0)
        return false;
    close(fd);
    name = templ;
    scratch.files.push_back(name);
    return true;
}

} // namespace

bool plottable(const std::string &file) {
    return ends_with(file, ".svg") || ends_with(file, ".png");
}

std::string plot(const std::vector<Timing> &rows, const std::string &file,
                 const std::string &title) {
    if (!plottable(file))
        return "the plot file must end in .svg or .png";
    const char *terminal = ends_with(file, ".svg") ? "svg" : "png";

    Scratch scratch;
    std::string script_file, data_file, image_file;
    const char *tmp = std::getenv("TMPDIR");
    const std::string tmpdir = tmp && *tmp ? tmp : "/tmp";
    // The image goes beside its target rather than in tmpdir, since rename cannot cross file
    // systems.
    if (!make_scratch(scratch, tmpdir + "/polygcd-plot-XXXXXX.gp", 3, script_file) ||
        !make_scratch(scratch, tmpdir + "/polygcd-plot-XXXXXX.dat", 4, data_file) ||
        !make_scratch(scratch, directory_of(file) + "/.polygcd-plot-XXXXXX", 0, image_file))
        return std::string("cannot create a scratch file: ") + std::strerror(errno);
    // A scratch file is private; the finished image gets the usual permissions.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the old value is put back at once.
    umask(mask);
    // With a mask of 022 this gives 0644. The rename keeps the mode, so it has to be right on the
    // scratch file.
    chmod(image_file.c_str(), 0666 & ~mask);

    {
        // The block's end closes the stream, so its text is on file before gnuplot opens it.
        std::ofstream out(script_file);
        out << script;
        if (!out)
            return "cannot write the plot script";
    }
    {
        std::ofstream data(data_file);
        for (const Timing &row : rows)
            data << row.size << ' ' << row.seconds << '\n';
        if (!data)
            return "cannot write the plot data";
    }

    // gnuplot numbers the arguments after the script from ARG1, so this order must match the
    // script's. The format is passed separately because the scratch image has no suffix. No shell
    // is involved, so spaces and quotes in the title need no escaping.
    const char *argv[] = {"gnuplot",         "-c",     script_file.c_str(), image_file.c_str(),
                          data_file.c_str(), terminal, title.c_str(),       nullptr};
    pid_t pid;
    // posix_spawnp returns the error number itself, hence err and not errno below.
    int err = posix_spawnp(&pid, "gnuplot", nullptr, nullptr, const_cast<char **>(argv), environ);
    if (err != 0)
        return std::string("cannot run gnuplot: ") + std::strerror(err);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "gnuplot failed";

    if (std::rename(image_file.c_str(), file.c_str()) != 0)
        return "cannot write " + file + ": " + std::strerror(errno);
    // This drops the last entry, so the image must remain the last scratch file made.
    scratch.files.pop_back(); // the image is in place now
    return "";
}

} // namespace polygcd
