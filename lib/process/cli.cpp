/*
 * Splits a command line into options, which act through their callbacks as they are met, and
 * operands, which are returned in order. Since callbacks run during the scan, options before a
 * faulty argument have already taken effect when the error ends the run. The remaining functions
 * parse whole numbers and wrap a program's start and main work, so that failures end in one place.
 */
#include "process/cli.h"
#include "process/failure.h"

#include <NTL/version.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace polygcd {

namespace {

// Help and version go to standard output, which must take them.
[[noreturn]] void print_and_exit(const std::string &text) {
    std::cout << text;
    // Flushed here because std::exit would ignore a failed write and still report status 0.
    flush_or_fail(std::cout);
    std::exit(0);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void bad_argument(const CommandLine &line, const std::string &msg) {
    usage_error(line.program, msg);
}

std::vector<std::string> parse_command_line(const CommandLine &line, int argc, char **argv) {
    std::vector<std::string> operands;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as an operand, and the size test also makes arg[1] valid.
        const bool option = !options_done && arg.size() > 1 && arg[0] == '-' &&
                            !(line.negative_operands && is_digit(arg[1]));
        if (!option) {
            operands.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--help" || arg == "-h") {
            print_and_exit(line.help);
        } else if (arg == "--version") {
            print_and_exit(line.version());
        } else {
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const Option *found = nullptr;
            // A flag written as --name=value matches nothing and is reported as unknown. If two
            // options share a name, the later one wins.
            for (const Option &o : line.options)
                if (o.name == name && (equals == std::string::npos || o.takes_value))
                    found = &o;
            if (found == nullptr)
                bad_argument(line, "unknown option " + arg + " (see --help)");
            if (!found->takes_value) {
                found->take("");
            } else if (equals != std::string::npos) {
                found->take(arg.substr(equals + 1));
            } else {
                if (i + 1 == argc)
                    bad_argument(line, name + " needs a value");
                // The next argument is taken whatever it looks like, even with a leading dash; ++i
                // keeps the loop from reading it again.
                found->take(argv[++i]);
            }
        }
    }
    return operands;
}

std::string version_text(const std::string &program, const std::string &extra) {
    return program + " " + POLYGCD_VERSION + "\nNTL " + NTL_VERSION + extra + "\n";
}

NumberError parse_whole_number(long &x, const std::string &text, bool signed_) {
    const std::size_t sign = signed_ && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Catches both the empty text and a sign alone.
    if (text.size() == sign)
        return NumberError::not_a_number;
    // strtol would accept leading spaces and stop quietly at trailing text, so the digits are
    // checked first.
    for (std::size_t i = sign; i < text.size(); ++i)
        if (!is_digit(text[i]))
            return NumberError::not_a_number;
    // strtol sets errno on overflow but does not clear it on success. On any error x keeps its old
    // value.
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return NumberError::out_of_range;
    x = v;
    return NumberError::none;
}

void start_program() {
    install_error_handler();
    std::signal(SIGXFSZ, SIG_IGN);
}

int run_program(const std::function<void()> &work) {
    try {
        work();
    } catch (...) {
        // Must be called inside the handler, since it rethrows the current exception to find its
        // type.
        fail_current_exception();
    }
    return 0;
}

} // namespace polygcd
