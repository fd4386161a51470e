#pragma once

#include "platform/host.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"

#include <string>
#include <string_view>

namespace launch {

// How the terminal is to connect: download what is reserved, or only connect (the main
// window's connect-only box ticked).
enum class ConnectMode { Download, ConnectOnly };

// The terminal's folder as its profile names it (ExeDir of Hideterm.INI); "" when it names none.
std::string terminal_folder(const profile::Profile& profile);
// The terminal's program in its folder `dir`: dir + \HIDETERM.EXE. `dir` is taken as it is, so
// an empty one gives a path with no folder and a trailing backslash a doubled one.
std::string terminal_program(std::string_view dir);
// Its command line: the program, then "RACEFEED" in quotes.
std::string terminal_command_line(std::string_view dir);

// The connect button: unless there is something to download or only connecting is asked for,
// says so and stops. Otherwise starts the terminal from the folder that Hideterm.INI names
// and forgets it once it is told running. A failure to start is shown in a message; nothing
// follows it.
void connect_to_service(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                        const platform::Host& host, int reservation_lines, ConnectMode mode);

} // namespace launch
