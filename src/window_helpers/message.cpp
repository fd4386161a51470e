/*
 * Puts the program's fixed title on a message box it shows.
 */
#include "window_helpers/message.h"

namespace window_helpers {

void show_message(platform::ui::Toolkit& toolkit, std::string_view text) {
    toolkit.message_box(text, "RACEFEED");
}

} // namespace window_helpers
