#pragma once

#include "platform/error.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform::ui {

// What every toolkit with native windows does alike: the stack of open windows, one for each
// shown form in the order they opened; the one delivery point of user actions, where a
// ProgramEnd ends the program and the first end decides the exit status; the screen's pointer;
// and the routing of property changes to the form's window. A backend derives from it with its
// own Window type and keeps only its native loop, popups, showing and drawing.
template <class Window> class NativeToolkit : public Toolkit {
public:
    NativeToolkit(const NativeToolkit&) = delete;
    NativeToolkit& operator=(const NativeToolkit&) = delete;

    int run(Form& main_form) override {
        try {
            main_form.load();
        } catch (const ProgramEnd& end) {
            end_now(end.reason);
            return m_exit_status;
        }
        show(main_form);
        if (m_ending)
            return m_exit_status;
        const int served = serve(main_form);
        return m_ending ? m_exit_status : served;
    }

    // Neither shows a closed form; a modal show while the program is ending rethrows the end.
    void show(Form& form) override {
        if (m_ending || form.closed())
            return;
        Window& window = open_window(form);
        form.focus_first();
        show_window(window);
    }
    void show_modal(Form& form) override {
        if (m_ending)
            throw ProgramEnd{};
        if (form.closed())
            return;
        serve_modal(form, open_window(form));
        if (m_ending)
            throw ProgramEnd{};
    }

    // A program ended while the work ran (a close the system sent) ends the handler that waited,
    // as a modal show does.
    void run_busy(const std::function<void()>& work) override {
        std::exception_ptr failure;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        });
        serve_busy([&done] { return done.load(); });
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
        if (m_ending)
            throw ProgramEnd{};
    }

    // Runs one user action; a ProgramEnd from it ends the program.
    void deliver(const std::function<void()>& action) noexcept {
        if (m_ending)
            return;
        try {
            action();
        } catch (const ProgramEnd& end) {
            end_now(end.reason);
        }
    }
    // The program is ending: no further action is delivered.
    bool ending() const { return m_ending; }

    // The native window of a form that is shown, or nullptr.
    Window* window(const Form& form) const {
        const auto found = find(m_windows, form);
        return found == m_windows.end() ? nullptr : found->window.get();
    }

    void form_closed(Form& form) override {
        const auto found = find(m_windows, form);
        if (found == m_windows.end())
            return;
        std::unique_ptr<Window> closed = std::move(found->window);
        m_windows.erase(found);
        retire(std::move(closed));
    }

    void set_screen_pointer(MousePointer pointer) override {
        // One value for the whole screen, not a stack: the default ends any hourglass.
        m_screen_pointer = pointer;
        show_screen_pointer(pointer);
    }
    MousePointer screen_pointer() const override { return m_screen_pointer; }

    void control_changed(Control& control, Property property) override {
        if (Window* shown = window(control.form()))
            shown->control_changed(control, property);
    }
    // The form's own properties that a window shows.
    void form_changed(Form& form, Property property) override {
        Window* shown = window(form);
        if (!shown)
            return;
        switch (property) {
        case Property::Caption:
            shown->follow_caption();
            break;
        case Property::Place:
            shown->follow_place();
            break;
        case Property::Pointer:
            shown->follow_pointer();
            break;
        case Property::Enabled:
            shown->follow_enabled();
            break;
        default:
            break;
        }
    }
    void menu_changed(MenuItem& item, Property property) override {
        if (Window* shown = window(item.form()))
            shown->menu_changed(item, property);
    }

protected:
    struct OpenWindow {
        const Form* form;
        std::unique_ptr<Window> window;
    };

    NativeToolkit() = default;

    // In the order they opened: the last one is on top.
    const std::vector<OpenWindow>& open_windows() const { return m_windows; }
    Window* top_window() const { return m_windows.empty() ? nullptr : m_windows.back().window.get(); }

    // For the backend's destructor, while what the windows use still exists: dialogs go before
    // the windows that own them.
    void destroy_windows() {
        while (!m_windows.empty())
            m_windows.pop_back();
    }

    // Serves events until the program ends. Returns the native loop's own status, which counts
    // only if it stopped without an end.
    virtual int serve(Form& main_form) = 0;
    // Shows the form's window modal to the whole program, with the form's first focus, and
    // serves events until the form closes or the program ends.
    virtual void serve_modal(Form& form, Window& window) = 0;
    // A native window for the form; `opener` is the window on top, if any.
    virtual std::unique_ptr<Window> make_window(Form& form, Window* opener) = 0;
    // Shows the window of a form that has its first focus: active, on top.
    virtual void show_window(Window& window) = 0;
    // The window's form has closed or the program is ending: the window is off the stack, no
    // longer delivers anything and goes once nothing of it runs any more.
    virtual void retire(std::unique_ptr<Window> window) = 0;
    // The program is ending: the loops of their own that menus, popups and modal shows run are
    // told to end, before every window retires.
    virtual void end_native_loops() = 0;
    // Serves what keeps the windows painted and answering the system, but no user input, until
    // `finished` holds; checked at least every few milliseconds, as it turns true on another thread.
    virtual void serve_busy(const std::function<bool()>& finished) = 0;
    virtual void show_screen_pointer(MousePointer pointer) = 0;

private:
    // The form's window, made on top of the others the first time.
    Window& open_window(Form& form) {
        if (Window* existing = window(form))
            return *existing;
        std::unique_ptr<Window> made = make_window(form, top_window());
        m_windows.push_back({&form, std::move(made)});
        return *m_windows.back().window;
    }

    template <class Windows> static auto find(Windows& windows, const Form& form) {
        return std::find_if(windows.begin(), windows.end(),
                            [&](const OpenWindow& open) { return open.form == &form; });
    }

    void end_now(EndReason reason) {
        // The first end decides: a modal show rethrowing it on the way out is no second reason.
        if (!m_ending)
            m_exit_status = exit_status(reason);
        m_ending = true;
        end_native_loops();
        while (!m_windows.empty()) {
            std::unique_ptr<Window> window = std::move(m_windows.back().window);
            m_windows.pop_back();
            retire(std::move(window));
        }
    }

    std::vector<OpenWindow> m_windows;
    bool m_ending = false;
    int m_exit_status = 0;
    MousePointer m_screen_pointer = MousePointer::Default;
};

} // namespace platform::ui
