#pragma once

#include "app/frm_main.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win32_toolkit.h"
#include "program/program.h"
#include "support/temp_system.h"
#include "win32_driving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace win32_tests {

namespace driving = tools::win32;
namespace ui = platform::ui;
using platform::win32::FormWindow;

// What a Win32Program's program works on, made before it: a temporary Windows system of the
// test's own and the Win32 toolkit.
struct Win32System {
    test_support::TempSystem system;
    platform::win32::Win32Toolkit toolkit;
};

// The program's composition over the Win32 toolkit and a temporary Windows system of the
// test's own, whose terminal profile names C:\DL (with a folder HYO in it).
struct Win32Program : Win32System, racefeed::Program {
    Win32Program() : racefeed::Program(system.windows_directory(), toolkit) {
        system.make_folders({"C:\\DL\\HYO"});
        store.write("Hideterm.INI", "HideTerm", "DOWNLOADPATH", "C:\\DL");
    }

    // The main window loaded (the start-up has run) and shown.
    FormWindow& open_main() {
        main.emplace(toolkit, profile, state, system.host());
        main->load();
        toolkit.show(*main);
        main_window = toolkit.window(*main);
        EXPECT_TRUE(main_window && driving::wait_until(toolkit, [this] {
                        return IsWindowVisible(main_window->handle()) &&
                               GetForegroundWindow() == main_window->handle();
                    }));
        return *main_window;
    }

    HWND control(const char* name) const { return driving::control(*main_window, name); }

    void choose_menu_item(const char* name) const {
        const auto* item = main->find_menu(name);
        ASSERT_NE(item, nullptr) << name;
        SendMessageW(main_window->handle(), WM_COMMAND, main_window->menu_bar()->command_id(*item), 0);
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

    std::string ini(std::string_view section, std::string_view key) const {
        return store.get("RACEFEED.INI", section, key);
    }

    std::optional<app::FRM_MAIN> main;
    FormWindow* main_window = nullptr;
};

// A window of the program and how a user opens it from the main window (which waits in the
// handler until it closes).
struct ProgramWindow {
    const char* form;
    std::function<void(Win32Program&)> open;
};

inline const ProgramWindow version_window{"FRM_VERSION", [](Win32Program& p) { p.choose_menu_item("VER"); }};
inline const ProgramWindow course_editor{"FRM_YOYAKU",
                                         [](Win32Program& p) { driving::click(p.control("CMD_YOYAKU(0)")); }};
inline const ProgramWindow personnel_dialog{
    "FRM_YOYAKU2", [](Win32Program& p) { driving::click(p.control("CMD_YOYAKU2")); }};
inline const ProgramWindow folder_dialog{"Frm_DOWNLOAD", [](Win32Program& p) { p.choose_menu_item("HYO"); }};

// The name of the control whose window has the focus, as its form calls it.
inline std::string focus_name(const FormWindow& window) {
    if (window.form())
        for (const ui::Control* control : window.form()->controls())
            if (window.control_handle(*control) == GetFocus())
                return control->name();
    return "(none)";
}

// The window's client rectangle of one of its controls.
inline RECT client_rect_of(HWND parent, HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// A place or size in pixels, comparable and printable.
struct Pixels {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Pixels&, const Pixels&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pixels& p) {
        return out << p.left << "," << p.top << " " << p.width << "x" << p.height;
    }
};

inline Pixels client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {0, 0, client.right, client.bottom};
}

// Where a control's window lies in its parent's client area.
inline Pixels place_in(HWND parent, HWND control) {
    const RECT place = client_rect_of(parent, control);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// The middle of one line of a list box, in its client area.
inline POINT centre_of_line(HWND list, int line) {
    RECT place{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&place));
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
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

} // namespace win32_tests
