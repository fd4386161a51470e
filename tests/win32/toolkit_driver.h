#pragma once

#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win32_toolkit.h"
#include "support/temp_system.h"
#include "support/win32_driving.h"
#include "toolkit/program_driver.h"
#include "toolkit/user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win32_tests {

namespace driving = test_support::win32;
namespace ui = platform::ui;
using platform::win32::FormWindow;

// A window's client area, and where a control's window lies in it, in pixels.
inline toolkit_tests::Pixels client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
}

inline toolkit_tests::Pixels place_in(HWND parent, HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// The middle of one line of a list box, in its client area.
inline POINT centre_of_line(HWND list, int line) {
    RECT place{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&place));
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// The name of the control whose window has the focus, as its form calls it.
inline std::string focus_name(const FormWindow& window) {
    if (window.form())
        for (const ui::Control* control : window.form()->controls())
            if (window.control_handle(*control) == GetFocus())
                return control->name();
    return "(none)";
}

inline bool any_window_visible() {
    bool visible = false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) CALLBACK -> BOOL {
            if (FormWindow::from_handle(window) && IsWindowVisible(window))
                *reinterpret_cast<bool*>(found) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&visible));
    return visible;
}

// Runs `look` on the next message box to show while the returned Scheduled lasts, then presses
// its OK button.
inline driving::Scheduled answer_message_box(platform::win32::Win32Toolkit& toolkit,
                                             std::function<void(HWND)> look) {
    return driving::after(0, [&toolkit, look] {
        HWND box = nullptr;
        const bool shown =
            driving::wait_until(toolkit, [&] { return (box = driving::message_box()) != nullptr; });
        EXPECT_TRUE(shown) << "no message box showed";
        if (!shown)
            return;
        look(box);
        driving::click(GetDlgItem(box, IDOK));
    });
}

// Whether the message box shows the system's exclamation icon, shared by every window that
// shows it.
inline bool shows_exclamation(HWND box) {
    struct Look {
        HICON wanted;
        bool found = false;
    } look{LoadIconW(nullptr, IDI_EXCLAMATION)};
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Look*>(data);
            if (reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == looking->wanted)
                looking->found = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

// What a Win32Driver's program works on, made before it: a temporary Windows system of the
// test's own and the Win32 toolkit.
struct Win32System {
    test_support::TempSystem system;
    platform::win32::Win32Toolkit toolkit;
};

// The shared toolkit suite's driver for the Win32 toolkit (see toolkit/suite.h): the program's
// composition over a temporary Windows system (toolkit/program_driver.h), and the window
// messages the system sends for a user's clicks and keys (the keys through the toolkit's own
// message loop). It does not call the forms' own methods for what a user does.
class Win32Driver : public toolkit_tests::ProgramDriver<Win32Driver, Win32System, FormWindow> {
public:
    static constexpr std::string_view line_break = "\r\n";
    using Later = driving::Scheduled;

    static bool any_window_visible() { return win32_tests::any_window_visible(); }

    [[nodiscard]] static Later later(std::function<void()> action) {
        return driving::after(0, std::move(action));
    }

    static bool window_shown(std::string_view form_name) {
        return driving::shown_window(form_name) != nullptr;
    }

    bool wait_until_active(const ui::Form& form) {
        FormWindow* window = toolkit.window(form);
        return window && driving::wait_until(toolkit, [window] {
                   return IsWindowVisible(window->handle()) && GetForegroundWindow() == window->handle();
               });
    }

    // From a thread other than the toolkit's: whether the form's window answers a message sent to
    // it and then paints what was made invalid, each within five seconds.
    bool answers_and_repaints(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        if (!window)
            return false;
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window->handle(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result))
            return false;
        RedrawWindow(window->handle(), nullptr, nullptr, RDW_INVALIDATE);
        for (int waited = 0; waited < 5000; waited += 10) {
            if (!GetUpdateRect(window->handle(), nullptr, FALSE))
                return true;
            Sleep(10);
        }
        return false;
    }

    // Runs `user` on the modal window of the form named `form_name` once it is shown, while
    // `open` waits for it to close; a window that `user` left open is closed.
    void while_open(const char* form_name, const std::function<void(FormWindow&)>& user,
                    const std::function<void()>& open) {
        bool ran = false;
        const driving::Scheduled turn = driving::after(0, [&] {
            FormWindow* shown = nullptr;
            if (!driving::wait_until(toolkit,
                                     [&] { return (shown = driving::shown_window(form_name)) != nullptr; }))
                return;
            ran = true;
            user(*shown);
            // Looked for again: a window closed by `user` may be gone by now.
            if (FormWindow* still_open = driving::shown_window(form_name))
                still_open->form()->close();
        });
        open();
        EXPECT_TRUE(ran) << form_name << " did not show";
    }

    // A button or box is clicked as the system clicks it; a text box or list near its top left
    // corner, inside its first line.
    void click(const ui::Form& form, std::string_view control) const {
        HWND handle = handle_of(form, control);
        const ui::Control* clicked = form.find_control(control);
        if (!handle || !clicked)
            return;
        if (clicked->kind() == ui::ControlKind::Button || clicked->kind() == ui::ControlKind::CheckBox)
            driving::click(handle);
        else
            driving::click_at(handle, {4, 4});
    }
    void click_line(const ui::Form& form, std::string_view list_name, int line,
                    toolkit_tests::Clicks clicks = toolkit_tests::Clicks::Single) const {
        HWND list = handle_of(form, list_name);
        ASSERT_TRUE(list && line < SendMessageW(list, LB_GETCOUNT, 0, 0)) << list_name << " line " << line;
        // Scrolled into sight first, as a user would.
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
        driving::click_at(list, centre_of_line(list, line),
                          clicks == toolkit_tests::Clicks::Double ? driving::Clicks::Double
                                                                  : driving::Clicks::Single);
    }
    void type(const ui::Form& form, std::string_view control, std::string_view text) const {
        if (HWND handle = handle_of(form, control))
            driving::type(handle, text);
    }
    void press(toolkit_tests::Key key, toolkit_tests::Modifiers modifiers = toolkit_tests::Modifiers::None) {
        driving::press(toolkit, virtual_key(key),
                       modifiers == toolkit_tests::Modifiers::Shift     ? driving::Modifiers::Shift
                       : modifiers == toolkit_tests::Modifiers::Control ? driving::Modifiers::Control
                                                                        : driving::Modifiers::None);
    }
    // The close box's command, as the system sends it.
    void click_close_box(const ui::Form& form) const {
        if (FormWindow* window = toolkit.window(form))
            PostMessageW(window->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // The item's command, as the system sends it when the user picks the item.
    void choose_menu_item(const ui::Form& form, std::string_view item) const {
        FormWindow* window = toolkit.window(form);
        const ui::MenuItem* chosen = form.find_menu(item);
        ASSERT_TRUE(window && chosen) << form.name() << " has no menu item " << item;
        SendMessageW(window->handle(), WM_COMMAND, window->menu_bar()->command_id(*chosen), 0);
    }
    // Opens one of the window's menus as the user does (the system asks the window to fill it
    // first), runs `look` while it is open, then closes it.
    void open_menu(const ui::Form& form, std::string_view menu_name, const std::function<void()>& look) {
        FormWindow* window = toolkit.window(form);
        const ui::MenuItem* menu = form.find_menu(menu_name);
        ASSERT_TRUE(window && menu) << form.name() << " has no menu " << menu_name;
        const driving::Scheduled turn = driving::after(0, [&] {
            if (driving::wait_until(toolkit, [] { return driving::shown_menu() != nullptr; }) && look)
                look();
            EndMenu();
        });
        RECT place{};
        GetWindowRect(window->handle(), &place);
        TrackPopupMenu(window->menu_bar()->popup(*menu), TPM_LEFTALIGN | TPM_TOPALIGN, place.left, place.top,
                       0, window->handle(), nullptr);
    }

    static void set_clipboard(std::string_view text) {
        driving::set_clipboard(platform::win32::to_wide(text));
    }
    void paste(const ui::Form& form, std::string_view control, toolkit_tests::Paste how,
               std::string_view text) {
        HWND box = handle_of(form, control);
        if (!box)
            return;
        set_clipboard(text);
        SendMessageW(box, EM_SETSEL, GetWindowTextLengthW(box), GetWindowTextLengthW(box));
        switch (how) {
        case toolkit_tests::Paste::Paste:
            SendMessageW(box, WM_PASTE, 0, 0);
            break;
        case toolkit_tests::Paste::ShiftInsert:
            driving::press(toolkit, VK_INSERT, driving::Modifiers::Shift);
            break;
        case toolkit_tests::Paste::InputMethod: {
            const std::wstring composed = platform::win32::to_wide(text);
            SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(composed.c_str()));
            break;
        }
        }
    }

    [[nodiscard]] Later answer_message_box(std::function<void(const toolkit_tests::Message&)> look) {
        return win32_tests::answer_message_box(toolkit, [look](HWND box) {
            look({.text = driving::message_box_text(box),
                  .title = driving::window_text(box),
                  .warning = shows_exclamation(box),
                  .only_ok = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES)});
        });
    }
    [[nodiscard]] static Later note_messages(std::vector<std::string>& into) {
        return driving::every_turn([&into] {
            if (HWND box = driving::message_box()) {
                into.push_back(driving::message_box_text(box));
                driving::click(GetDlgItem(box, IDOK));
            }
        });
    }

    std::string focus_name(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window ? win32_tests::focus_name(*window) : "(none)";
    }
    // The system draws the focus itself: the window with the focus shows, and a button or box
    // with it is in its focused state, in which it draws its focus rectangle.
    bool focus_marked(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        HWND focused = GetFocus();
        const ui::Control* control = window && focused ? window->control_of(focused) : nullptr;
        if (!control || !IsWindowVisible(focused))
            return false;
        if (control->kind() == ui::ControlKind::Button || control->kind() == ui::ControlKind::CheckBox)
            return (SendMessageW(focused, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0;
        return true;
    }

    bool checked(const ui::Form& form, std::string_view control) const {
        HWND handle = handle_of(form, control);
        return handle && SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool enabled(const ui::Form& form, std::string_view control) const {
        HWND handle = handle_of(form, control);
        return handle && IsWindowEnabled(handle);
    }
    bool visible(const ui::Form& form, std::string_view control) const {
        HWND handle = handle_of(form, control);
        return handle && IsWindowVisible(handle);
    }
    std::string text(const ui::Form& form, std::string_view control) const {
        HWND handle = handle_of(form, control);
        return handle ? driving::window_text(handle) : std::string{};
    }
    std::string caption(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window ? driving::window_text(window->handle()) : std::string{};
    }
    toolkit_tests::Pixels client_size(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window ? win32_tests::client_size(window->handle()) : toolkit_tests::Pixels{};
    }
    // Where a control's window lies in its window's client area.
    toolkit_tests::Pixels place_in_client(const ui::Form& form, std::string_view control) const {
        FormWindow* window = toolkit.window(form);
        HWND handle = handle_of(form, control);
        return window && handle ? place_in(window->handle(), handle) : toolkit_tests::Pixels{};
    }
    std::vector<std::string> lines(const ui::Form& form, std::string_view list_name) const {
        std::vector<std::string> found;
        HWND list = handle_of(form, list_name);
        const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring line(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            line.resize(static_cast<std::size_t>(
                SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
            found.push_back(platform::win32::to_utf8(line));
        }
        return found;
    }
    int selected_line(const ui::Form& form, std::string_view list_name) const {
        HWND list = handle_of(form, list_name);
        return list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
    }
    // A box of lines: whether it holds more lines than its height shows, and whether it is
    // scrolled.
    bool overflows(const ui::Form& form, std::string_view box_name) const {
        HWND box = handle_of(form, box_name);
        if (!box)
            return false;
        RECT inside{};
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inside));
        HDC screen = GetDC(box);
        HGDIOBJ old = SelectObject(screen, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        SelectObject(screen, old);
        ReleaseDC(box, screen);
        const LONG shown_lines = metrics.tmHeight > 0 ? (inside.bottom - inside.top) / metrics.tmHeight : 0;
        return SendMessageW(box, EM_GETLINECOUNT, 0, 0) > shown_lines;
    }
    bool scrolled(const ui::Form& form, std::string_view box_name) const {
        HWND box = handle_of(form, box_name);
        return !box || SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0) != 0;
    }
    void turn_wheel_down(const ui::Form& form, std::string_view control) const {
        if (HWND handle = handle_of(form, control))
            SendMessageW(handle, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    }

    bool menu_checked(const ui::Form& form, std::string_view item) const {
        FormWindow* window = toolkit.window(form);
        const ui::MenuItem* found = form.find_menu(item);
        return window && found &&
               (GetMenuState(GetMenu(window->handle()), window->menu_bar()->command_id(*found),
                             MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    }
    static bool menu_shown() { return driving::shown_menu() != nullptr; }
    // A modal window over this one: the system takes its input away.
    bool blocked_by_modal(const ui::Form& form) const {
        FormWindow* window = toolkit.window(form);
        return window && !IsWindowEnabled(window->handle());
    }

    // The main window's controls and menus, as the Win32 tests of their own reach them.
    HWND control(const char* control_name) const { return driving::control(*main_window, control_name); }
    void choose_menu_item(const char* item) const { choose_menu_item(*main, item); }

private:
    HWND handle_of(const ui::Form& form, std::string_view control_name) const {
        FormWindow* window = toolkit.window(form);
        HWND handle = window ? driving::control(*window, control_name) : nullptr;
        EXPECT_NE(handle, nullptr) << form.name() << " has no window " << control_name;
        return handle;
    }
    static UINT virtual_key(toolkit_tests::Key key) {
        using toolkit_tests::Key;
        switch (key) {
        case Key::Tab:
            return VK_TAB;
        case Key::Escape:
            return VK_ESCAPE;
        case Key::Return:
            return VK_RETURN;
        case Key::Space:
            return VK_SPACE;
        case Key::Left:
            return VK_LEFT;
        case Key::End:
            return VK_END;
        case Key::Backspace:
            return VK_BACK;
        case Key::Insert:
            return VK_INSERT;
        case Key::PageDown:
            return VK_NEXT;
        case Key::Down:
            return VK_DOWN;
        case Key::F4:
            return VK_F4;
        case Key::V:
            return 'V';
        }
        return 0;
    }
};

// The Win32 toolkit's own tests call it by what it makes.
using Win32Program = Win32Driver;

} // namespace win32_tests

namespace toolkit_tests {
using Driver = win32_tests::Win32Driver;
}
