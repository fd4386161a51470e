#pragma once

#include "platform/ui/native_toolkit.h"

#include <memory>
#include <vector>

class QApplication;
class QEventLoop;
class QIcon;

namespace platform::qt {

class FormWindow;

// The real windows, with Qt 6 Widgets. It owns the application object, makes a native window
// for a form when the form is shown and drops it when the form closes, mirrors the controls'
// changes into the widgets and delivers user actions back to the controls. A ProgramEnd from a
// handler closes every window and ends every event loop, nested modal ones included.
class QtToolkit final : public ui::NativeToolkit<FormWindow> {
public:
    QtToolkit(int argc, char** argv);
    ~QtToolkit() override;

    // A window was minimised or restored: the others follow (see qt_toolkit.cpp).
    void window_state_changed(FormWindow& window);
    // Drawn the first time a window needs it.
    const QIcon& program_icon() const;
    void message_box(std::string_view text, std::string_view title) override;
    ui::Size screen_size() const override;
    ui::Size frame_extent(const ui::Form& form) const override;

private:
    std::unique_ptr<FormWindow> make_window(ui::Form& form, FormWindow* opener) override;
    void show_window(FormWindow& window) override;
    void retire(std::unique_ptr<FormWindow> window) override;
    int serve(ui::Form& main_form) override;
    void serve_modal(ui::Form& form, FormWindow& window) override;
    void end_native_loops() override;
    void serve_busy(const std::function<bool()>& finished) override;
    void show_screen_pointer(ui::MousePointer pointer) override;
    int menu_bar_height() const;

    int m_argc;
    std::unique_ptr<QApplication> m_application;
    mutable std::unique_ptr<QIcon> m_icon;
    std::vector<QEventLoop*> m_modal_loops;
    bool m_following_state = false;
    bool m_screen_cursor_set = false;
    // The border and caption the window manager adds, learnt from the first window shown.
    mutable ui::Size m_decoration_pixels;
    mutable bool m_decoration_known = false;
    mutable int m_menu_bar_height = -1;
};

} // namespace platform::qt
