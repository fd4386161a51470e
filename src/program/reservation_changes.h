#pragma once

#include "platform/language.h"
#include "profile/profile.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Host;
}
namespace platform::ui {
class ConsoleToolkit;
}

namespace program {

// One change of the reservations from the command line: the writes that the course editor, the
// personnel dialog or the start-up's reset make for it, through `profile`.
using ReservationChange = std::function<void(const profile::Profile& profile)>;

// The words of a command line that changes the reservations: changes, each an option (--reserve,
// --cancel, --clear) and its words, in any number, and perhaps --connect last. Every word is
// checked here, the date ranges as the course editor checks them, so that a wrong one is told
// before anything is read or written; so is any other command line but a lone option.
struct ChangeWords {
    std::vector<ReservationChange> changes;
    bool connect = false;
    // What is wrong, in one line in `language`; "" when nothing is.
    std::string error;
};
ChangeWords read_changes(const std::vector<std::string>& words, platform::Language language);

// The changes made to RACEFEED.INI as one action of the profile (one transaction of the store),
// then the reservation list they leave printed on `out`, as --list prints it. Nothing is written
// unless all of them are and the list could be made. The exit status: 0 when written; 2 when
// there is no RACEFEED.INI yet (told on `errors`, with the usage); 1 when the store refused the
// action or the file lacks a value the list needs (told by `messages`, as a window and --list
// tell them).
int run_changes(const platform::Host& host, const std::vector<ReservationChange>& changes,
                platform::Language language, std::ostream& out, std::ostream& errors,
                platform::ui::ConsoleToolkit& messages);

} // namespace program
