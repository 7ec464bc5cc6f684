/*
 * Ends the process with a single message on standard error. Library errors, caught exceptions and
 * failed flushes all arrive at fail(), which reads the problem number and output stream kept here
 * for the whole process. Usage errors go their own way, with status 2 and a normal exit.
 */
#include "process/failure.h"
#include "process/progress.h"

#include <NTL/tools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <ostream>

namespace polygcd {

namespace {
long failure_problem = 0;
std::ostream *failure_output = nullptr;
} // namespace

void set_failure_problem(long n) { failure_problem = n; }
void set_failure_output(std::ostream *out) { failure_output = out; }

void fail(const char *msg) {
    end_progress(); // the message takes the status line's place
    if (failure_output != nullptr) {
        std::ostream *out = failure_output;
        // Cleared before the flush, so an error raised by flushing that leads back to fail() does
        // not flush again.
        failure_output = nullptr;
        out->flush();
    }
    if (failure_problem > 0)
        std::fprintf(stderr, "problem %ld: ", failure_problem);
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

namespace {

void on_library_error(const char *msg) { fail(msg); }

} // namespace

void install_error_handler() { NTL::ErrorMsgCallback = on_library_error; }

void fail_current_exception() {
    try {
        // Rethrowing lets the handlers sort the exception by type; with none in flight, this would
        // call std::terminate. bad_alloc comes first because it derives from std::exception.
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
