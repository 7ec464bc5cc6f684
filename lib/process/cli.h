// What polygcd and polygcd-sweep share on their command line and around
// their run: help and version, the option loop, whole numbers, and the start
// and the end of a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace polygcd {

// An option: its name, whether it takes a value (the next argument, or what
// follows "=" in --name=value), and what to do with it.
struct Option {
    std::string name;
    bool takes_value;
    std::function<void(const std::string &value)> take;
};

struct CommandLine {
    const char *program;                  // for messages: "program: ..."
    std::string help;                     // --help and -h print it
    std::function<std::string()> version; // --version prints it
    std::vector<Option> options;
    bool negative_operands = false; // "-5" is an operand, not an option
};

// The operands of argv, in order, after the options are taken: --help and
// --version print to standard output and end the run with status 0, "--"
// ends the options, and an unknown option or one without its value is a
// usage error (bad_argument).
std::vector<std::string> parse_command_line(const CommandLine &line, int argc, char **argv);

// A bad command line: "program: msg" on standard error, status 2.
[[noreturn]] void bad_argument(const CommandLine &line, const std::string &msg);

// "program VERSION", then "NTL VERSION" and extra on one line.
std::string version_text(const std::string &program, const std::string &extra = "");

// text as a whole number: optional sign (when signed_ allows one), then
// decimal digits and nothing else. out_of_range when it does not fit a long.
enum class NumberError { none, not_a_number, out_of_range };
NumberError parse_whole_number(long &x, const std::string &text, bool signed_ = true);

// A program's start: the library's errors through fail(), and a write past a
// file-size limit reported as a failed write rather than killing the
// process unannounced. A closed pipe still ends it by SIGPIPE, silently, as
// it does any filter.
void start_program();

// Runs the program's work; whatever it throws ends the run through fail().
// Returns the exit status 0.
int run_program(const std::function<void()> &work);

} // namespace polygcd
