#include "platform/win32/win32_toolkit.h"

#include "platform/error.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/resources.h"

#include <commctrl.h>

#include <algorithm>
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
    // Dialogs before the windows that own them.
    while (!m_windows.empty()) {
        m_windows.back().window->detach();
        m_windows.pop_back();
    }
    m_retired.clear();
}

int Win32Toolkit::run(ui::Form& main_form) {
    try {
        main_form.load();
    } catch (const ProgramEnd& end) {
        end_now(end.reason);
        return m_exit_status;
    }
    show(main_form);
    serve_until([&] { return m_ending || main_form.closed(); });
    return m_exit_status;
}

void Win32Toolkit::deliver(const std::function<void()>& action) noexcept {
    if (m_ending)
        return;
    try {
        action();
    } catch (const ProgramEnd& end) {
        end_now(end.reason);
    }
}

void Win32Toolkit::end_now(EndReason reason) {
    // The first end decides: a modal show rethrowing it on the way out is no second reason.
    if (!m_ending)
        m_exit_status = exit_status(reason);
    m_ending = true;
    // An open menu runs a loop of its own: it goes first.
    EndMenu();
    for (const auto& open : m_windows)
        open.window->end_menu_loop();
    while (!m_windows.empty()) {
        std::unique_ptr<FormWindow> window = std::move(m_windows.back().window);
        m_windows.pop_back();
        retire(std::move(window));
    }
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

FormWindow* Win32Toolkit::window(const ui::Form& form) const {
    auto found = std::find_if(m_windows.begin(), m_windows.end(),
                              [&](const OpenWindow& open) { return open.form == &form; });
    return found == m_windows.end() ? nullptr : found->window.get();
}

FormWindow& Win32Toolkit::open_window(ui::Form& form) {
    if (FormWindow* existing = window(form))
        return *existing;
    // A dialog is owned by the window that opened it: it stays above it and off the taskbar.
    HWND owner = m_windows.empty() ? nullptr : m_windows.back().window->handle();
    m_windows.push_back({&form, std::make_unique<FormWindow>(*this, form, owner)});
    return *m_windows.back().window;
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

void Win32Toolkit::show(ui::Form& form) {
    if (m_ending || form.closed())
        return;
    FormWindow& window = open_window(form);
    form.focus_first();
    window.show();
}

void Win32Toolkit::show_modal(ui::Form& form) {
    if (m_ending)
        throw ProgramEnd{};
    if (form.closed())
        return;
    FormWindow& window = open_window(form);
    // Modal to the whole program: every other window waits.
    for (const auto& open : m_windows) {
        if (open.window.get() != &window)
            window.disable_while_shown(open.window->handle());
    }
    form.focus_first();
    window.show();
    serve_until([&] { return form.closed() || m_ending; });
    if (m_ending)
        throw ProgramEnd{};
}

void Win32Toolkit::form_closed(ui::Form& form) {
    auto found = std::find_if(m_windows.begin(), m_windows.end(),
                              [&](const OpenWindow& open) { return open.form == &form; });
    if (found == m_windows.end())
        return;
    std::unique_ptr<FormWindow> window = std::move(found->window);
    m_windows.erase(found);
    retire(std::move(window));
}

void Win32Toolkit::message_box(std::string_view text, std::string_view title) {
    HWND owner = m_windows.empty() ? nullptr : m_windows.back().window->handle();
    MessageBoxW(owner, to_display_text(text).c_str(), to_wide(title).c_str(), MB_ICONEXCLAMATION | MB_OK);
}

ui::Size Win32Toolkit::screen_size() const {
    const int dpi = static_cast<int>(GetDpiForSystem());
    return {to_twips(GetSystemMetrics(SM_CXSCREEN), dpi), to_twips(GetSystemMetrics(SM_CYSCREEN), dpi)};
}

ui::Size Win32Toolkit::frame_extent(const ui::Form& form) const {
    if (const FormWindow* shown = window(form)) {
        const SIZE frame = shown->frame_pixels();
        return {to_twips(frame.cx, shown->dpi()), to_twips(frame.cy, shown->dpi())};
    }
    const int dpi = static_cast<int>(GetDpiForSystem());
    const SIZE frame = FormWindow::expected_frame_pixels(form, dpi);
    return {to_twips(frame.cx, dpi), to_twips(frame.cy, dpi)};
}

void Win32Toolkit::set_screen_pointer(ui::MousePointer pointer) {
    // One value for the whole screen, not a stack: the default ends any hourglass.
    m_screen_pointer = pointer;
    if (LPCWSTR name = cursor_name(pointer)) {
        SetCursor(LoadCursorW(nullptr, name));
        return;
    }
    for (const auto& open : m_windows)
        open.window->refresh_pointer();
}

void Win32Toolkit::control_changed(ui::Control& control, ui::Property property) {
    if (FormWindow* shown = window(control.form()))
        shown->control_changed(control, property);
}

void Win32Toolkit::menu_changed(ui::MenuItem& item, ui::Property property) {
    if (FormWindow* shown = window(item.form()))
        shown->menu_changed(item, property);
}

void Win32Toolkit::form_changed(ui::Form& form, ui::Property property) {
    if (FormWindow* shown = window(form))
        shown->form_changed(property);
}

} // namespace platform::win32
