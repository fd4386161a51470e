#pragma once

#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"

#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QEventLoop;
class QIcon;

namespace platform::qt {

class FormWindow;

// The real windows, with Qt 6 Widgets. It owns the application object, makes a native window
// for a form when the form is shown and drops it when the form closes, mirrors the controls'
// changes into the widgets and delivers user actions back to the controls. Every delivery
// goes through deliver(): a ProgramEnd thrown by a handler closes every window and ends every
// event loop, nested modal ones included, and run() then returns 0.
class QtToolkit final : public ui::Toolkit {
public:
    QtToolkit(int argc, char** argv);
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    int run(ui::Form& main_form) override;

    // Runs one user action; a ProgramEnd from it ends the program.
    void deliver(const std::function<void()>& action) noexcept;
    // The program is ending: no further action is delivered.
    bool ending() const { return m_ending; }

    // The native window of a form that is shown, or nullptr.
    FormWindow* window(const ui::Form& form) const;
    // A window was minimised or restored: the others follow (see qt_toolkit.cpp).
    void window_state_changed(FormWindow& window);
    // Drawn the first time a window needs it.
    const QIcon& program_icon() const;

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
        FormWindow* window;
    };

    FormWindow& open_window(ui::Form& form);
    void retire(FormWindow& window);
    void end_now();
    int menu_bar_height() const;

    int m_argc;
    std::unique_ptr<QApplication> m_application;
    mutable std::unique_ptr<QIcon> m_icon;
    std::vector<OpenWindow> m_windows; // in the order they opened
    std::vector<QEventLoop*> m_modal_loops;
    bool m_ending = false;
    bool m_following_state = false;
    ui::MousePointer m_screen_pointer = ui::MousePointer::Default;
    bool m_screen_cursor_set = false;
    // The border and caption the window manager adds, learnt from the first window shown.
    mutable ui::Size m_decoration_pixels;
    mutable bool m_decoration_known = false;
    mutable int m_menu_bar_height = -1;
};

} // namespace platform::qt
