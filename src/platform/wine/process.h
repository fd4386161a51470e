#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class WineHost;
}

namespace platform::wine {

// Starts a Windows command line as a new process and does not wait for it.
// With the prefix's starter (racefeed-start.exe), wine runs the starter, which hands the line
// unchanged to CreateProcessW with a normal window: Windows finds the program and the program
// gets the line exactly as built. This waits for the starter's answer (about a second), not for
// the program. Without a starter, the line is split the Windows way, the program path mapped
// through the prefix's drives; a program the host cannot execute itself is run through
// wine::wine_program ($WINE, else `wine` on PATH), which rebuilds its command line from those
// arguments. Never through a shell.
// Throws Error 53 when no program exists at the path, Error ProcessStartFailed (with a
// message naming the cause, Windows' own text where Windows refused) for any other failure.
// The process gets the user's environment with WINEPREFIX set to the prefix, and this
// process's working folder; a thread of its own waits for it to end, so it leaves no zombie.
void start_command_line(const WineHost& prefix, std::string_view command_line);

struct ParsedCommandLine {
    std::string program; // the Windows path as written, quotes removed
    std::vector<std::string> arguments;
};

// The program and arguments of a command line, split as Windows splits it. A quoted first
// token is the program; an unquoted one is the shortest blank-separated start of the line that
// names an existing file (so "C:\Program Files\X.EXE a" works unquoted), or the first word when
// none does. The arguments follow the usual rules: blanks separate, quotes group and vanish,
// 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a literal quote,
// "" inside quotes is a literal quote, other backslashes are literal.
ParsedCommandLine split_command_line(const WineHost& prefix, std::string_view command_line);

} // namespace platform::wine
