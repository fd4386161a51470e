/*
 * Picks the native view for a control from its kind() alone and passes the window and control on
 * to that view's factory.
 */
#include "platform/win32/control_view.h"

namespace platform::win32 {

// The one place that says which view each kind of control gets.
std::unique_ptr<ControlView> make_view(FormWindow& window, ui::Control& control) {
    switch (control.kind()) {
    case ui::ControlKind::Button:
        return make_button_view(window, control);
    case ui::ControlKind::CheckBox:
        return make_check_box_view(window, control);
    // The factory casts the control to ui::TextBox unchecked, so kind() must match the object's
    // real type.
    case ui::ControlKind::TextBox:
        return make_text_box_view(window, control);
    case ui::ControlKind::Label:
        return make_label_view(window, control);
    case ui::ControlKind::Frame:
        return make_frame_view(window, control);
    case ui::ControlKind::ListBox:
        return make_list_box_view(window, control);
    case ui::ControlKind::Image:
        return make_image_view(window, control);
    case ui::ControlKind::DriveList:
        return make_drive_list_view(window, control);
    case ui::ControlKind::FolderList:
        return make_folder_list_view(window, control);
    }
    // Reached only when the kind matches no case: the control then gets a label view, not a null
    // pointer.
    return make_label_view(window, control);
}

} // namespace platform::win32
