#pragma once

#include "platform/qt/control_view.h"

namespace platform::qt {

// The drive list as a combo box of its entries ("c: [SYSTEM]"); picking an entry selects that
// drive in the control, and the box then shows whatever drive the control ends up on.
std::unique_ptr<ControlView> make_drive_list_view(FormWindow& window, ui::Control& control, QWidget* parent);

} // namespace platform::qt
