#include "window_helpers/message.h"

namespace window_helpers {

void show_message(platform::ui::Toolkit& toolkit, std::string_view text) {
    toolkit.message_box(text, "RACEFEED");
}

profile::Profile program_profile(platform::ProfileStore& store, platform::ui::Toolkit& toolkit) {
    return profile::Profile(store, [&toolkit](std::string_view text) { show_message(toolkit, text); });
}

} // namespace window_helpers
