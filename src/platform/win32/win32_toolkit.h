#pragma once

#include "platform/ui/native_toolkit.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::win32 {

class FormWindow;
class Resources;

// The real windows, with the Win32 API. It makes a top-level window for a form when the form
// is shown and retires it when the form closes, mirrors the controls' changes into the native
// controls and delivers user actions back to the controls. A ProgramEnd from a handler closes
// every window and ends every message loop, nested modal ones included. Its header keeps
// <windows.h> out.
class Win32Toolkit final : public ui::NativeToolkit<FormWindow> {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;

    // The message loop of run() and of each modal show: serves window messages, with the
    // keyboard work of the windows, until `done` holds (checked before each wait). A key acts
    // only on the window it went down on.
    void serve_until(const std::function<bool()>& done);
    void message_box(std::string_view text, std::string_view title) override;
    ui::Size screen_size() const override;
    ui::Size frame_extent(const ui::Form& form) const override;
    Resources& resources() const { return *m_resources; }

private:
    int serve(ui::Form& main_form) override;
    void serve_modal(ui::Form& form, FormWindow& window) override;
    void end_native_loops() override;
    void serve_busy(const std::function<bool()>& finished) override;
    std::unique_ptr<FormWindow> make_window(ui::Form& form, FormWindow* opener) override;
    void show_window(FormWindow& window) override;
    void retire(std::unique_ptr<FormWindow> window) override;
    void destroy_retired();
    void show_screen_pointer(ui::MousePointer pointer) override;

    std::unique_ptr<Resources> m_resources;
    // Closed, hidden and detached; destroyed once no window procedure of theirs is running.
    std::vector<std::unique_ptr<FormWindow>> m_retired;
    struct KeysDown;
    std::unique_ptr<KeysDown> m_keys_down;
};

} // namespace platform::win32
