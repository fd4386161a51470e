/*
 * Turns a control's kind into the function that builds its view; the caller then invokes that
 * function with the window, the control and the parent widget.
 */
#include "platform/qt/control_view.h"
#include "platform/qt/drive_list_view.h"
#include "platform/qt/folder_list_view.h"

namespace platform::qt {

// The one place that says which view each kind of control gets.
ViewFactory view_factory(ui::ControlKind kind) {
    // Without a default label, compilers can warn when a new kind has no case. Factories such as
    // make_button_view cast without checking, so a case must match the control's real class.
    switch (kind) {
    case ui::ControlKind::Button:
        return make_button_view;
    case ui::ControlKind::CheckBox:
        return make_check_box_view;
    case ui::ControlKind::TextBox:
        return make_text_box_view;
    case ui::ControlKind::Label:
        return make_label_view;
    case ui::ControlKind::Frame:
        return make_frame_view;
    case ui::ControlKind::ListBox:
        return make_list_box_view;
    case ui::ControlKind::Image:
        return make_image_view;
    case ui::ControlKind::DriveList:
        return make_drive_list_view;
    case ui::ControlKind::FolderList:
        return make_folder_list_view;
    }
    // Reached by a kind that has no case above.
    return make_placeholder_view;
}

} // namespace platform::qt
