#pragma once

#include "platform/ui/form.h"

namespace window_helpers {

// Centres a window on the screen by its outer size, with the hourglass on the whole screen
// while it does so. Every window calls it while loading.
void FRM_CENTER(platform::ui::Form& form);

} // namespace window_helpers
