/*
 * Refills the buffer with one successful read at a time and keeps a failure's errno, after which
 * every call returns eof without reading again.
 */
#include "process/fdbuf.h"

#include <cerrno>
#include <unistd.h>

namespace polygcd {

FdReadBuffer::int_type FdReadBuffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (error_ != 0)
        return traits_type::eof();
    if (tied_ != nullptr)
        tied_->flush();
    for (;;) {
        const ssize_t n = read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        // The end, unlike an error, is not remembered: another call reads again.
        if (n == 0)
            return traits_type::eof();
        if (errno != EINTR) {
            error_ = errno;
            return traits_type::eof();
        }
    }
}

} // namespace polygcd
