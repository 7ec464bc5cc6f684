// A read-only stream buffer over bytes in memory, read in place.
#pragma once

#include <cstddef>
#include <streambuf>

namespace polygcd {

struct MemoryBuffer : std::streambuf {
    MemoryBuffer(const char *data, std::size_t size) {
        char *begin = const_cast<char *>(data); // the buffer is never written through
        setg(begin, begin, begin + size);
    }
};

} // namespace polygcd
