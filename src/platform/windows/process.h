#pragma once

#include <string_view>

namespace platform::windows {

// Starts a command line as a new process with CreateProcessW, the line exactly as given and no
// application name, so that Windows' own search for a program whose path holds blanks applies;
// the window is shown normally. Does not wait and keeps no handle.
// Throws Error 53 when Windows finds no program, Error ProcessStartFailed with Windows' own
// text of the error for any other failure.
void start_command_line(std::string_view command_line);

} // namespace platform::windows
