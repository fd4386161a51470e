#pragma once

#include "platform/ui/toolkit.h"

#include <string_view>

namespace window_helpers {

// Every message the program shows: exclamation icon, one OK button, title "RACEFEED".
void show_message(platform::ui::Toolkit& toolkit, std::string_view text);

} // namespace window_helpers
