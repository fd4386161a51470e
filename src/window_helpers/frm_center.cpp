/*
 * Centres a form on the screen, showing the hourglass meanwhile.
 */
#include "window_helpers/frm_center.h"

namespace window_helpers {

using platform::ui::MousePointer;

void FRM_CENTER(platform::ui::Form& form) {
    auto& toolkit = form.toolkit();
    toolkit.set_screen_pointer(MousePointer::Hourglass);
    const auto screen = toolkit.screen_size();
    // Screen width 1000 and form width 400 give 500 - 200 = 300.
    form.move(screen.width / 2 - form.width() / 2, screen.height / 2 - form.height() / 2);
    toolkit.set_screen_pointer(MousePointer::Default);
}

} // namespace window_helpers
