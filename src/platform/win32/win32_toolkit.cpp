#include "platform/win32/win32_toolkit.h"

#include "platform/error.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/resources.h"

#include <commctrl.h>

#include <map>

namespace platform::win32 {

// The keys held down, each with the window of ours it went down on. A key acts only on that
// window: the rest of a key that went down elsewhere (on another program's window, a message
// box, a menu) is left out, its key-up and the key-downs it repeats while held, which would
// otherwise press the button that has the focus now.
struct Win32Toolkit::KeysDown {
    std::map<WPARAM, HWND> windows;

    bool went_down_here(const MSG& message) {
        const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
        if (!down && !up)
            return true;
        HWND window = GetAncestor(message.hwnd, GA_ROOT);
        const bool held_before = (message.lParam & (LPARAM{1} << 30)) != 0;
        if (down && !held_before) {
            windows[message.wParam] = window;
            return true;
        }
        const auto found = windows.find(message.wParam);
        const bool here = found != windows.end() && found->second == window;
        if (up && found != windows.end())
            windows.erase(found);
        return here;
    }
};

Win32Toolkit::Win32Toolkit()
    : m_resources(std::make_unique<Resources>()), m_keys_down(std::make_unique<KeysDown>()) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

Win32Toolkit::~Win32Toolkit() {
    destroy_windows();
    m_retired.clear();
}

int Win32Toolkit::serve(ui::Form& main_form) {
    serve_until([&] { return ending() || main_form.closed(); });
    return 0;
}

void Win32Toolkit::end_native_loops() {
    // An open menu runs a loop of its own: it goes first.
    EndMenu();
    for (const auto& open : open_windows())
        open.window->end_menu_loop();
}

void Win32Toolkit::serve_until(const std::function<bool()>& done) {
    MSG message{};
    while (!done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Not ours: left for whoever posted it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (got < 0)
            return;
        if (m_keys_down->went_down_here(message)) {
            FormWindow* window = FormWindow::from_handle(GetAncestor(message.hwnd, GA_ROOT));
            if (!window || !window->translate_keys(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        destroy_retired();
    }
}

void Win32Toolkit::serve_busy(const std::function<bool()>& finished) {
    // Painting and the messages the system sends (among them its asking whether the program
    // still answers) are served; posted messages and input stay in the queue.
    while (!finished()) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE))
            DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_PAINT | QS_SENDMESSAGE);
    }
}

std::unique_ptr<FormWindow> Win32Toolkit::make_window(ui::Form& form, FormWindow* opener) {
    // A dialog is owned by the window that opened it: it stays above it and off the taskbar.
    return std::make_unique<FormWindow>(*this, form, opener ? opener->handle() : nullptr);
}

void Win32Toolkit::retire(std::unique_ptr<FormWindow> window) {
    window->detach();
    // The windows it disabled come back first, so that the one that opened it is activated.
    window->enable_disabled();
    ShowWindow(window->handle(), SW_HIDE);
    m_retired.push_back(std::move(window));
}

void Win32Toolkit::destroy_retired() {
    std::erase_if(m_retired, [](const std::unique_ptr<FormWindow>& window) { return !window->in_use(); });
}

void Win32Toolkit::show_window(FormWindow& window) {
    window.show();
}

void Win32Toolkit::serve_modal(ui::Form& form, FormWindow& window) {
    // Modal to the whole program: every other window waits.
    for (const auto& open : open_windows()) {
        if (open.window.get() != &window)
            window.disable_while_shown(open.window->handle());
    }
    form.focus_first();
    show_window(window);
    serve_until([&] { return form.closed() || ending(); });
}

void Win32Toolkit::message_box(std::string_view text, std::string_view title) {
    const FormWindow* top = top_window();
    HWND owner = top ? top->handle() : nullptr;
    MessageBoxW(owner, to_display_text(text).c_str(), to_wide(title).c_str(), MB_ICONEXCLAMATION | MB_OK);
}

ui::Size Win32Toolkit::screen_size() const {
    const int dpi = ScreenDpi::system().system_dpi();
    return {to_twips(GetSystemMetrics(SM_CXSCREEN), dpi), to_twips(GetSystemMetrics(SM_CYSCREEN), dpi)};
}

ui::Size Win32Toolkit::frame_extent(const ui::Form& form) const {
    if (const FormWindow* shown = window(form)) {
        const SIZE frame = shown->frame_pixels();
        return {to_twips(frame.cx, shown->dpi()), to_twips(frame.cy, shown->dpi())};
    }
    const int dpi = ScreenDpi::system().system_dpi();
    const SIZE frame = FormWindow::expected_frame_pixels(form, dpi);
    return {to_twips(frame.cx, dpi), to_twips(frame.cy, dpi)};
}

void Win32Toolkit::show_screen_pointer(ui::MousePointer pointer) {
    if (LPCWSTR name = cursor_name(pointer)) {
        SetCursor(LoadCursorW(nullptr, name));
        return;
    }
    for (const auto& open : open_windows())
        open.window->follow_pointer();
}

} // namespace platform::win32
