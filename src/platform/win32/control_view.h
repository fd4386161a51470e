#pragma once

#include "platform/ui/control.h"
#include "platform/ui/toolkit.h"

#include <windows.h>

#include <memory>
#include <string>

namespace platform::win32 {

class FormWindow;

// The native window of one control, a child of the form's window, made from the control's
// current state and kept in line with it as the control reports changes. User actions on it
// become the control's own methods (click, select, ...), always through FormWindow::deliver.
// A view keeps no state of its own; the control holds the truth.
class ControlView {
public:
    // `text`: the window's text from the start, as the control shows it.
    ControlView(FormWindow& window, ui::Control& control, const wchar_t* window_class, DWORD style,
                DWORD ex_style = 0, const std::wstring& text = {});
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    ui::Control& control() const { return m_control; }
    HWND handle() const { return m_handle; }

    // Follows one property. This base handles what every control has (enabled, visible,
    // place, pointer, focus); views add their own and call it.
    virtual void update(ui::Property property);
    // Everything at once, once the view is made.
    void update_all();
    // The font and place for the window's DPI, at first and whenever the DPI changes.
    virtual void apply_dpi();
    // Enabled and shown exactly when the control and every frame around it are.
    void apply_enabled_and_visible();

    // A notification the control sent its form (WM_COMMAND).
    virtual void command(WORD) {}
    // An owner-drawn control's picture (WM_DRAWITEM).
    virtual void draw(const DRAWITEMSTRUCT&) {}
    // The colours of WM_CTLCOLOR*: the brush for the background; nullptr for the system's own.
    virtual HBRUSH colours(HDC dc, UINT message);
    // A message on its way to the control's own window procedure: true when the view has
    // handled it, with `result`.
    virtual bool intercept(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

protected:
    FormWindow& window() const { return m_window; }
    virtual void apply_place();
    // Moves the window to this place in the form's client area, unless it is there already.
    void place_at(int left, int top, int width, int height);
    // The control's window procedure, past the view.
    LRESULT call_native(UINT message, WPARAM wparam, LPARAM lparam);
    // Gives the window this text, unless it shows it already.
    void show_text(const std::wstring& text);

private:
    static LRESULT CALLBACK subclass_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam,
                                               UINT_PTR id, DWORD_PTR data);

    FormWindow& m_window;
    ui::Control& m_control;
    std::wstring m_text; // what the window shows
    HWND m_handle;
};

// Makes the view of one control (view_table.cpp).
std::unique_ptr<ControlView> make_view(FormWindow& window, ui::Control& control);

std::unique_ptr<ControlView> make_button_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_check_box_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_frame_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_label_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_image_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_text_box_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_list_box_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_drive_list_view(FormWindow& window, ui::Control& control);
std::unique_ptr<ControlView> make_folder_list_view(FormWindow& window, ui::Control& control);

} // namespace platform::win32
