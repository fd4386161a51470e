#pragma once

#include <string_view>

namespace platform {

class WinePrefix;

// Starts a Windows command line as a new process and does not wait for it. The line is split
// the Windows way, the program path mapped through the prefix's drives; a program the host
// cannot execute itself is run through `wine` found on PATH. Never through a shell.
// Throws Error 53 when no program exists at the path, Error ProcessStartFailed (with a
// message naming the cause) for any other failure to start.
void start_command_line(const WinePrefix& prefix, std::string_view command_line);

} // namespace platform
