#include "failure.h"

#include <NTL/tools.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace polygcd {

void fail(const char *msg) {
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
