#pragma once

#include "platform/qt/control_view.h"

namespace platform::qt {

// The folder list as a list of its lines, each indented by its depth with an open or closed
// folder icon. A single click (or an arrow key) highlights a line; a double click or Enter
// makes its folder current.
std::unique_ptr<ControlView> make_folder_list_view(FormWindow& window, ui::Control& control, QWidget* parent);

} // namespace platform::qt
