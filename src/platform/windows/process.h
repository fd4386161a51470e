#pragma once

#include "platform/windows_image.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// Starts the program at `program` (resolved to its full path against the current drive and
// folder, as Windows resolves a file name) with CreateProcessW, naming it as the application,
// and hands it `command_line` exactly as given; the window is shown normally. Nothing is
// searched for, so no other file can start in its place. Keeps no handle, and waits for the
// program only as long as it takes to tell whether Windows could load it (a second at most,
// windows_common/loader_failure.h).
// Throws Error 53 when there is no program at that path, Error ProcessStartFailed with Windows'
// own text of the error for any other failure, a program that ended at once because Windows could
// not load it included.
void start_program(std::string_view program, std::string_view command_line);

// The file start_program would start for `program`, as Windows makes it out when it starts it
// (read as bytes, never loaded), and the manifest file beside it (PROGRAM.manifest), which Windows
// takes where the image carries no manifest of its own. A kind of None and no manifest file when
// there is no such file, or it is a folder or a device.
struct ProgramFile {
    ProgramImage image;
    std::optional<std::string> manifest_beside;
};
ProgramFile program_file(std::string_view program);

} // namespace platform::windows
