#pragma once

#include "app/reservation_list.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"
#include "profile/state.h"

#include <optional>
#include <string>

namespace app {

// Puts RACEFEED.INI into the state every window relies on, once per process, before the main
// window shows: the base folder (from the terminal's profile the first time), the per-kind
// folders, keys of the earlier layout, the switches, and the reservations reset or kept. Its
// reads and writes of RACEFEED.INI are one action (Profile::act), which reaches the file as one
// write. Ends the program after its message when no base folder is found, and when the store
// refuses the action (the profile cannot be made or reset), having written nothing.
void run_startup(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                 profile::ProgramState& state, ReservationList& list);

// The start-up's reset of the reservations, when they are not kept: all 77 reservation codes and
// the three personnel values, in that order.
void reset_reservations(const profile::Profile& profile);

// The terminal's download folder from its profile, looked up the first time it is asked for
// only, however often the start-up's steps run.
class TerminalFolder {
public:
    explicit TerminalFolder(const profile::Profile& profile) : m_profile(profile) {}
    const std::string& value();

private:
    const profile::Profile& m_profile;
    std::optional<std::string> m_value;
};

// What the start-up's steps over RACEFEED.INI found.
struct PreparedProfile {
    enum class Outcome {
        NoBaseFolder,      // nothing was written
        NoKeepStateSwitch, // the switch reads empty after it was seeded: the strict read fails
        Reset,
        Kept,
    };
    Outcome outcome = Outcome::NoBaseFolder;
    std::string base_folder;
};

// The start-up's reads and writes of RACEFEED.INI, in their order, and nothing else: no message,
// no list, no program state. Run once in the start-up's transaction, and again when another
// writer changed the file before it was written.
PreparedProfile prepare_profile(const profile::Profile& profile, TerminalFolder& terminal);

} // namespace app
