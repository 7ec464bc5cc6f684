#include "process/failure.h"
#include "process/progress.h"

#include <NTL/tools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace polygcd {

void fail(const char *msg) {
    end_progress(); // the message takes the status line's place
    std::size_t n = std::strlen(msg);
    while (n > 0 && msg[n - 1] == '\n')
        --n;
    std::fwrite(msg, 1, n, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // _Exit, not exit: the library may be mid-operation, so no destructors
    // or atexit handlers run, and unflushed partial output is discarded.
    std::_Exit(1);
}

void flush_or_fail(std::ostream &out) {
    out.flush();
    if (!out)
        fail("error writing standard output");
}

void usage_error(const char *program, const std::string &msg) {
    std::fprintf(stderr, "%s: %s\n", program, printable_text(msg).c_str());
    std::exit(2);
}

std::string printable_text(const std::string &text) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    static const std::string named = "\n\t\r\v\f\\", letters = "ntrvf\\";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (const std::size_t at = named.find(c); at != std::string::npos) {
            out += '\\';
            out += letters[at];
        } else if (control(c)) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

void on_library_error(const char *msg) { fail(msg); }

} // namespace

void install_error_handler() { NTL::ErrorMsgCallback = on_library_error; }

void fail_current_exception() {
    try {
        throw;
    } catch (const std::bad_alloc &) {
        fail("out of memory");
    } catch (const std::exception &e) {
        fail(e.what());
    } catch (...) {
        fail("unknown error");
    }
}

} // namespace polygcd
