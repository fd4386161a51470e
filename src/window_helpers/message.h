#pragma once

#include "platform/profile_store/profile_file.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"

#include <string_view>

namespace window_helpers {

// Every message the program shows: exclamation icon, one OK button, title "RACEFEED".
void show_message(platform::ui::Toolkit& toolkit, std::string_view text);

// The program's profile, whose strict read tells its failure in the program's message box.
profile::Profile program_profile(platform::ProfileStore& store, platform::ui::Toolkit& toolkit);

} // namespace window_helpers
