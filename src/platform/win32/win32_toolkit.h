#pragma once

#include "platform/error.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::win32 {

class FormWindow;
class Resources;

// The real windows, with the Win32 API. It makes a top-level window for a form when the form
// is shown and retires it when the form closes, mirrors the controls' changes into the native
// controls and delivers user actions back to the controls. Every delivery goes through
// deliver(): a ProgramEnd thrown by a handler closes every window and ends every message loop,
// nested modal ones included, and run() then returns the status of the first end. Its header
// keeps <windows.h> out.
class Win32Toolkit final : public ui::Toolkit {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    int run(ui::Form& main_form) override;

    // Runs one user action; a ProgramEnd from it ends the program.
    void deliver(const std::function<void()>& action) noexcept;
    // The program is ending: no further action is delivered.
    bool ending() const { return m_ending; }
    // The message loop of run() and of each modal show: serves window messages, with the
    // keyboard work of the windows, until `done` holds (checked before each wait). A key acts
    // only on the window it went down on.
    void serve_until(const std::function<bool()>& done);

    // The native window of a form that is shown, or nullptr.
    FormWindow* window(const ui::Form& form) const;
    Resources& resources() const { return *m_resources; }

    void show(ui::Form& form) override;
    void show_modal(ui::Form& form) override;
    void form_closed(ui::Form& form) override;
    void message_box(std::string_view text, std::string_view title) override;
    ui::Size screen_size() const override;
    ui::Size frame_extent(const ui::Form& form) const override;
    void set_screen_pointer(ui::MousePointer pointer) override;
    ui::MousePointer screen_pointer() const override { return m_screen_pointer; }
    void control_changed(ui::Control& control, ui::Property property) override;
    void menu_changed(ui::MenuItem& item, ui::Property property) override;
    void form_changed(ui::Form& form, ui::Property property) override;

private:
    struct OpenWindow {
        const ui::Form* form;
        std::unique_ptr<FormWindow> window;
    };

    FormWindow& open_window(ui::Form& form);
    void retire(std::unique_ptr<FormWindow> window);
    void destroy_retired();
    void end_now(platform::EndReason reason);

    std::unique_ptr<Resources> m_resources;
    std::vector<OpenWindow> m_windows; // in the order they opened
    // Closed, hidden and detached; destroyed once no window procedure of theirs is running.
    std::vector<std::unique_ptr<FormWindow>> m_retired;
    struct KeysDown;
    std::unique_ptr<KeysDown> m_keys_down;
    bool m_ending = false;
    int m_exit_status = 0;
    ui::MousePointer m_screen_pointer = ui::MousePointer::Default;
};

} // namespace platform::win32
