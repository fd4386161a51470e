#pragma once

#include "platform/host.h"
#include "platform/language.h"
#include "platform/profile_store/profile_file.h"
#include "profile/profile.h"
#include "profile/state.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class ConsoleToolkit;
class Toolkit;
} // namespace platform::ui

namespace program {

// The build's host as a program's main hands it to the commands: what the help says of the host,
// and the host itself, made when a command first works on the Windows system and not before.
// Made, the Wine host has looked for its prefix and said on standard error which it found:
// --help and --version have no need of that, and a window program without a display ends before
// it.
struct HostMaker {
    std::string_view (*help)(platform::Language language);
    std::function<std::unique_ptr<const platform::Host>()> make;
};

// What the program's windows work on: the profile store over the host's Windows directory, each
// file where the terminal that connect starts sees it (see platform::TerminalPlaces), the
// program's profile over it, whose strict read tells its failure in the program's message box
// on `toolkit`, and the program-wide texts. Each run of the program makes one, and so does every
// test and tool that builds the program's windows. It shows nothing, and reads no profile but
// the terminal's, where Windows may show the terminal its files' copies; it is neither copied
// nor moved, as the profile refers to the store.
struct Program {
    Program(const platform::Host& host, platform::ui::Toolkit& toolkit);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    platform::ProfileStore store;
    profile::Profile profile;
    profile::ProgramState state;
};

// The program over a host and a toolkit: a Program over the host and the main window, served until the
// program ends. The program itself and the start-up benchmark's probe both run exactly this. The exit status.
int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit);

// The lines of the main window's reservation list as it would show them over `profile`, built
// by the list itself on a form that is never shown. Ends the program (platform::ProgramEnd)
// after its message on `toolkit` when a value is missing.
std::vector<std::string> reservation_lines(const profile::Profile& profile, platform::ui::Toolkit& toolkit);

// The same composition without a window, its messages told by `messages`; neither runs the
// start-up, so neither resets the reservations.
// --list: the reservation list's lines on `out`, as the main window would show them. 0, or 1
// when a value the list needs is missing.
int run_list(const platform::Host& host, std::ostream& out, platform::ui::ConsoleToolkit& messages);
// A command's changes of the profile (reservations made from the command line), made before
// anything else the command does, as one action (Profile::act), as a window's handler makes its
// own: 0 when the file holds them; 1 when the store refused them, which is then told on the
// program's messages (standard error for a command) in the words a window would show.
int change_profile(const Program& program, const std::function<void()>& changes);
// --connect: what the connect button does, for a main window that shows the profile's
// reservations, its connect-only box ticked when the profile says so. 0 when the terminal was
// started, 1 when not.
int run_connect(const platform::Host& host, platform::ui::ConsoleToolkit& messages);

} // namespace program
