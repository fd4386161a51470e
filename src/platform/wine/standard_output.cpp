#include "platform/wine/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace platform::wine {

std::optional<std::string> finish_standard_output() {
    errno = 0;
    std::cout.flush();
    // What a failed write left in the buffer is tried once more, which tells why again.
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout.good())
        return std::nullopt;
    return std::strerror(errno != 0 ? errno : EIO);
}

} // namespace platform::wine
