#pragma once

#include "platform/win32/form_window.h"
#include "platform/win32/win32_toolkit.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Driving the Win32 windows from the program's own thread, as the tests and the snapshot tool
// do: actions run from timers inside whatever message loop is running (a modal window's, a
// message box's, a menu's), and the windows are found by their forms' names.
namespace test_support::win32 {

// An action waiting for its timer. It is called off when this goes before it has run: actions
// reach the locals of the code that scheduled them, which are gone once that code has returned
// (a slow machine may end a wait before the timer's turn has come).
class [[nodiscard]] Scheduled {
public:
    Scheduled(UINT_PTR timer, unsigned long long serial) : m_timer(timer), m_serial(serial) {}
    Scheduled(Scheduled&& other) noexcept
        : m_timer(other.m_timer), m_serial(std::exchange(other.m_serial, 0)) {}
    Scheduled& operator=(Scheduled&&) = delete;
    ~Scheduled();

private:
    UINT_PTR m_timer;
    unsigned long long m_serial; // 0: nothing to call off
};

// Runs `action` once, `milliseconds` from now, from the message loop running then, unless the
// returned Scheduled has gone by then.
Scheduled after(int milliseconds, std::function<void()> action);
// Runs `action` once, from whatever message loop runs at the first turn of a 10 ms timer at
// which `ready` holds (a menu's or a message box's loop too: it starts no loop of its own),
// unless the returned Scheduled has gone by then.
Scheduled once(std::function<bool()> ready, std::function<void()> action);
// Runs `action` at each turn of a 10 ms timer, from whatever message loop runs, until the
// returned Scheduled goes.
Scheduled every_turn(std::function<void()> action);

// Serves messages through the toolkit until `ready` holds or `milliseconds` have passed;
// whether it held.
bool wait_until(platform::win32::Win32Toolkit& toolkit, const std::function<bool()>& ready,
                int milliseconds = 5000);

// The shown window of the form named `form_name`, or nullptr.
platform::win32::FormWindow* shown_window(std::string_view form_name);
// The control's native window in a shown window, or nullptr.
HWND control(platform::win32::FormWindow& window, std::string_view control_name);

// What a user does, as the window messages the system sends for it. A click or key that opens a
// modal window returns once it is closed (see after()).
void click(HWND button);
enum class Clicks { Single, Double };
void click_at(HWND window, POINT client_point, Clicks clicks = Clicks::Single);
// Each character typed into the window with the focus's control, as WM_CHAR.
void type(HWND control, std::string_view text);
enum class Modifiers { None, Shift, Control };
// A key pressed and let go on the control with the focus, through the toolkit's message loop
// (its keyboard work first, then the characters the key types).
void press(platform::win32::Win32Toolkit& toolkit, UINT virtual_key, Modifiers modifiers = Modifiers::None);
// The text on the clipboard.
void set_clipboard(std::wstring_view text);

// What a user does with the mouse and the keyboard themselves: input queued as the devices
// give it (SendInput), which the system then routes to whatever window is under the pointer or
// has the focus, inside whatever loop runs by then (a menu's, a message box's). Nothing waits.
void user_click(POINT screen_point);
void user_key(UINT virtual_key);
// The middle of an item of a window's menu bar, on the screen.
POINT menu_bar_item_centre(HWND window, int position);

// The open popup menu, or nullptr.
HWND shown_menu();

// The message box shown now (the system's dialog titled `title`), or nullptr.
HWND message_box(std::wstring_view title = L"RACEFEED");
// Its text, as the user reads it.
std::string message_box_text(HWND box);

std::string window_text(HWND window);

// The window as it shows on the screen, border and caption included: painted again, then
// taken once the screen has stopped changing (what a window paints reaches the screen a little
// later). 32-bit pixels, top row first.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits;
};
ScreenPicture settled_picture(platform::win32::Win32Toolkit& toolkit, HWND window);
// The same as a PNG file.
bool save_png(platform::win32::Win32Toolkit& toolkit, HWND window, const std::filesystem::path& file);

} // namespace test_support::win32
