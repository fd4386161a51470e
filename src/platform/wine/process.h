#pragma once

#include "platform/wine/prefix_drives.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// Starts the program at the Windows path `program` with `command_line` (which names the program
// first) as a new process and does not wait for it; only that file can start, nothing is
// searched for.
// With the prefix's starter (racefeed-start.exe), wine runs the starter, which hands both
// unchanged to CreateProcessW with a normal window: Windows starts that program and the program
// gets the line exactly as built. This waits for the starter's answer (about a second), not for
// the program. Without a starter, the program path is mapped through the prefix's drives and
// the arguments are the rest of the line, split the Windows way; a program the host cannot
// execute itself is run through wine::wine_program ($WINE, else `wine` on PATH), which rebuilds
// its command line from those arguments. Never through a shell.
// Throws Error 53 when no program exists at the path, Error ProcessStartFailed (with a
// message naming the cause, Windows' own text where Windows refused) for any other failure.
// The process gets the user's environment with WINEPREFIX set to the prefix, and this
// process's working folder; a thread of its own waits for it to end, so it leaves no zombie.
void start_program(const PrefixDrives& prefix, const std::optional<std::filesystem::path>& starter,
                   std::string_view program, std::string_view command_line);

// The arguments of a command line after its program, which it names first, bare or in quotes
// (a line that names another first loses its first word, quoted or up to a blank). They follow
// the usual rules: blanks separate, quotes group and vanish, 2n backslashes before a quote give
// n and the quote groups, 2n+1 give n and a literal quote, "" inside quotes is a literal quote,
// other backslashes are literal.
std::vector<std::string> arguments_after_program(std::string_view command_line, std::string_view program);

} // namespace platform::wine
