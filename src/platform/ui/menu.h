#pragma once

#include "platform/ui/toolkit.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;

enum class Shortcut { None, CtrlF4 };

// One item of a form's menu bar or of a submenu. An item with a submenu fires Click each time
// it opens, before its items show; a leaf fires Click when chosen or by its shortcut.
class MenuItem {
public:
    MenuItem(Form& form, std::string name, std::string caption, MenuItem* parent = nullptr,
             Shortcut shortcut = Shortcut::None);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Form& form() const { return m_form; }
    const std::string& name() const { return m_name; }
    // With its access key marked by "&": "ﾌｧｲﾙ(&F)".
    const std::string& caption() const { return m_caption; }
    MenuItem* parent() const { return m_parent; }
    const std::vector<MenuItem*>& items() const { return m_items; }
    Shortcut shortcut() const { return m_shortcut; }

    bool checked() const { return m_checked; }
    void set_checked(bool checked);
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    // Enabled, and so is every menu above it and the form.
    bool takes_input() const;

    // The user opens this menu or chooses this item.
    void click();
    std::function<void()> on_click;

private:
    Form& m_form;
    std::string m_name;
    std::string m_caption;
    MenuItem* m_parent;
    Shortcut m_shortcut;
    std::vector<MenuItem*> m_items;
    bool m_checked = false;
    bool m_enabled = true;
};

} // namespace platform::ui
