// Reading a file descriptor through a stream buffer that remembers why a
// read failed: the standard streams report a read error as the end of the
// input, and the program must tell the two apart.
#pragma once

#include <ostream>
#include <streambuf>

namespace polygcd {

class FdReadBuffer : public std::streambuf {
  public:
    explicit FdReadBuffer(int fd) : fd_(fd) {}
    FdReadBuffer(const FdReadBuffer &) = delete;
    FdReadBuffer &operator=(const FdReadBuffer &) = delete;

    // The errno of the read that failed, or 0 when none did.
    int error() const { return error_; }

    // out, where set, is flushed before each read of the descriptor, as a
    // stream tied to another: what was written before the reader waits for
    // more input is out before it waits.
    void tie(std::ostream *out) { tied_ = out; }

  protected:
    int_type underflow() override;

  private:
    int fd_;
    int error_ = 0;
    std::ostream *tied_ = nullptr;
    char buffer_[1 << 16];
};

} // namespace polygcd
