#pragma once

#include "app/reservation_list.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"
#include "profile/state.h"

namespace app {

// Puts RACEFEED.INI into the state every window relies on, once per process, before the main
// window shows: the base folder (from the terminal's profile the first time), the per-kind
// folders, keys of the earlier layout, the switches, and the reservations reset or kept.
// Ends the program after its message when no base folder is found, having written nothing.
void run_startup(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                 profile::ProgramState& state, ReservationList& list);

} // namespace app
