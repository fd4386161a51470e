#pragma once

#include "platform/ui/control.h"
#include "platform/ui/menu.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

enum class TitleButtons { None, MinimiseOnly, All };

// The design of a form: what its table says besides the controls.
struct FormDesign {
    std::string name;
    std::string caption;
    Size client;                               // inside the border, below the caption and the menu bar
    TitleButtons buttons = TitleButtons::None; // None: no control box at all
    bool shows_icon = false;
    Font font;
    std::optional<Colour> back_colour;
};

// A window: its design, its controls (in creation order, which is also the tab order), its
// menus, its focus and pointer. Load runs once, when the form is first touched (see FormSlot);
// close() unloads it for good. Derived classes declare their controls as members and wire
// their handlers in the constructor.
class Form {
public:
    Form(Toolkit& toolkit, FormDesign design);
    // A form destroyed while still open lets its toolkit drop the native window first.
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Toolkit& toolkit() const { return m_toolkit; }
    const std::string& name() const { return m_design.name; }
    const FormDesign& design() const { return m_design; }

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);

    // The outer position and size, border, caption and menu bar included.
    int left() const { return m_left; }
    int top() const { return m_top; }
    void move(int left, int top);
    int width() const;
    int height() const;

    MousePointer pointer() const { return m_pointer; }
    void set_pointer(MousePointer pointer);

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);

    const std::vector<Control*>& controls() const { return m_controls; }
    const std::vector<MenuItem*>& menus() const { return m_menus; }
    Control* find_control(std::string_view name) const;
    MenuItem* find_menu(std::string_view name) const;

    // Runs Load the first time; later calls do nothing.
    void load();
    bool loaded() const { return m_loaded; }
    void close();
    bool closed() const { return m_closed; }

    Control* focused() const { return m_focused; }
    void set_focus(Control& control);
    // The user moved the focus to `control` (mouse, Tab): GotFocus fires unless it already had it.
    void focus_arrived(Control& control);
    // The user presses Tab: the next control in tab order that can take the focus.
    void press_tab();
    // The user presses a shortcut key: the menu item that carries it runs.
    void press_shortcut(Shortcut shortcut);
    // The user clicks the title bar's close box (only forms with a control box have one).
    void click_close_box();

    std::function<void()> on_close_box;

    // Called by the controls and menu items as they are constructed.
    void add_control(Control& control) { m_controls.push_back(&control); }
    void add_menu(MenuItem& item);

protected:
    virtual void on_load() {}

private:
    Toolkit& m_toolkit;
    FormDesign m_design;
    std::string m_caption;
    int m_left = 0;
    int m_top = 0;
    MousePointer m_pointer = MousePointer::Default;
    bool m_enabled = true;
    bool m_loaded = false;
    bool m_closed = false;
    std::vector<Control*> m_controls;
    std::vector<MenuItem*> m_menus;
    std::vector<MenuItem*> m_all_menu_items;
    Control* m_focused = nullptr;
};

} // namespace platform::ui
