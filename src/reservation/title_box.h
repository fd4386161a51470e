#pragma once

#include "platform/ui/control.h"

namespace reservation {

// The coloured heading both editors open with: read-only, multi-line, centred, cyan with red
// bold text, and the arrow pointer so that it does not look editable. Tab passes it by; a
// screen reader reads it by its text.
void make_title_box(platform::ui::TextBox& box);

} // namespace reservation
