/*
 * Links menu items into a tree as they are constructed, reports their state changes to the toolkit
 * and filters clicks by the state of the whole chain above.
 */
#include "platform/ui/menu.h"

#include "platform/ui/form.h"

namespace platform::ui {

MenuItem::MenuItem(Form& form, std::string name, std::string caption, MenuItem* parent, Shortcut shortcut)
    : m_form(form), m_name(std::move(name)), m_caption(std::move(caption)), m_parent(parent),
      m_shortcut(shortcut) {
    // The parent holds a plain pointer, and its items keep construction order.
    if (parent)
        parent->m_items.push_back(this);
    form.add_menu(*this);
}

void MenuItem::set_checked(bool checked) {
    m_checked = checked;
    m_form.toolkit().menu_changed(*this, Property::Checked);
}

void MenuItem::set_enabled(bool enabled) {
    m_enabled = enabled;
    m_form.toolkit().menu_changed(*this, Property::Enabled);
}

bool MenuItem::takes_input() const {
    // Starts at the item itself; a disabled ancestor blocks it without changing its own flag.
    for (const MenuItem* item = this; item; item = item->parent()) {
        if (!item->enabled())
            return false;
    }
    return m_form.enabled() && !m_form.closed();
}

void MenuItem::click() {
    if (takes_input() && on_click)
        on_click();
}

} // namespace platform::ui
