#pragma once

#include "platform/ui/form.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::win32 {

class ControlView;
class MenuBar;
class Win32Toolkit;

// The native window of one form: a fixed-size top-level window whose client area is the form's
// design size at its monitor's DPI, with the menu bar above it, the controls' windows inside
// it, the caption, pointer, icon and title buttons. It is made when the form is shown and
// detached from the form when the form closes; a detached window delivers nothing more, hides
// and only waits to be destroyed. Its window procedure is the one place events reach the form.
class FormWindow {
public:
    FormWindow(Win32Toolkit& toolkit, ui::Form& form, HWND owner);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // The form window behind a top-level window of this program, or nullptr.
    static FormWindow* from_handle(HWND handle);

    HWND handle() const { return m_handle; }
    // nullptr once detached.
    ui::Form* form() const { return m_form; }
    void detach();
    // Runs a user action on the form's controls through the toolkit's one delivery point;
    // nothing once detached.
    void deliver(const std::function<void()>& action);
    Win32Toolkit& toolkit() const { return m_toolkit; }
    int dpi() const { return m_dpi; }
    // A window procedure of this window or of one of its controls is running.
    bool in_use() const { return m_depth > 0; }

    ControlView* view(const ui::Control& control) const;
    // The control whose native window `handle` is, or nullptr (none, or detached).
    ui::Control* control_of(HWND handle) const;
    // The control's native window, for tests and tools; nullptr when it has none.
    HWND control_handle(const ui::Control& control) const;
    MenuBar* menu_bar() const { return m_menus.get(); }
    // Where a control's window goes in the client area, in pixels: its frames' places added.
    RECT client_place(const ui::Control& control) const;
    // The form's background: its own colour or the system's dialog colour.
    COLORREF background_colour() const;
    HBRUSH background_brush() const;
    // The border, caption and menu bar around the client area, in pixels.
    SIZE frame_pixels() const;
    // The same for a form whose window is not made yet, at `dpi`.
    static SIZE expected_frame_pixels(const ui::Form& form, int dpi);

    void show();
    void control_changed(ui::Control& control, ui::Property property);
    void menu_changed(ui::MenuItem& item, ui::Property property);
    // The form's caption, place and enabled state, shown again.
    void follow_caption();
    void follow_place();
    void follow_enabled();
    // Gives the native focus to the control the form says has it, or to its first focus.
    void follow_focus();
    // The keyboard work of the dialog manager for a message on its way to this window or one
    // of its controls, by the form's rules: Tab and Shift+Tab in reading order, Esc for the
    // cancel button, Return on a button, and the menu shortcuts. true when it has been handled.
    bool translate_keys(MSG& message);
    // Shows the pointer the screen, the control under the mouse or the form asks for.
    void follow_pointer();
    // Ends the system's menu loop of this window's menus, if one runs.
    void end_menu_loop() const;

    // The windows this modal window disabled, enabled again when it goes.
    void disable_while_shown(HWND other);
    void enable_disabled();

    // Counts a window procedure of this window or its controls while it runs.
    struct InUse {
        explicit InUse(FormWindow& window) : m_window(window) { ++m_window.m_depth; }
        ~InUse() { --m_window.m_depth; }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        FormWindow& m_window;
    };

private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    ControlView* view_of(HWND handle) const;
    void make_views();
    void apply_dpi(int dpi, const RECT* suggested);
    void fit_window(const RECT* suggested);
    bool set_cursor(HWND over);
    void select_focused_text();
    void apply_icon();
    void apply_enabled_and_visible();

    Win32Toolkit& m_toolkit;
    ui::Form* m_form;
    HWND m_handle = nullptr;
    int m_dpi = USER_DEFAULT_SCREEN_DPI;
    int m_depth = 0;
    bool m_menu_loop = false;
    std::unique_ptr<MenuBar> m_menus;
    std::map<const ui::Control*, std::unique_ptr<ControlView>> m_views;
    std::map<HWND, ControlView*> m_views_by_handle;
    std::vector<HWND> m_disabled;
};

} // namespace platform::win32
