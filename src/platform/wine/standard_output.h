#pragma once

#include <optional>
#include <string>

namespace platform::wine {

// Flushes standard output (std::cout and the C library's stdout beneath it). The system's text of
// why some of what was written to it was lost (a full disk, a device that takes nothing), or
// std::nullopt when all of it was written.
std::optional<std::string> finish_standard_output();

} // namespace platform::wine
