#pragma once

#include <filesystem>

namespace platform::windows {

// The window program that a console program stands beside: the file of the same name with the
// extension .exe in this program's folder (racefeed.exe beside racefeed.com).
std::filesystem::path window_program_beside();

// Starts `program` as a process of its own, detached from this one's console, shown the way
// this one was asked to show, and does not wait for it. Throws Error 53 when there is no such
// program, Error ProcessStartFailed with Windows' error number for any other failure.
void start_detached(const std::filesystem::path& program);

} // namespace platform::windows
