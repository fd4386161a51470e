/*
 * Builds a Win32 menu bar from the form's menu items and keeps the two in step. The constructor
 * walks the item tree once and fills three maps, which later lead from a popup handle or command
 * number to its item, and from an item to its place. User actions go through the window's deliver
 * to the item's click, while update carries changes of an item back to the native menu. Places are
 * stored as positions, so the native menus must keep their order.
 */
#include "platform/win32/menu_bar.h"

#include "platform/ui/form.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"

#include <vector>

namespace platform::win32 {

namespace {

// Menu commands from 1000 up, clear of the controls' identifiers.
constexpr UINT first_command = 1000;

std::wstring menu_text(const ui::MenuItem& item) {
    std::wstring text = to_wide(item.caption());
    // The tab sets the shortcut in a column of its own at the right of the popup.
    if (item.shortcut() == ui::Shortcut::CtrlF4)
        text += L"\tCtrl+F4";
    return text;
}

} // namespace

MenuBar::MenuBar(FormWindow& window) : m_window(window), m_bar(CreateMenu()) {
    std::vector<ACCEL> shortcuts;
    UINT position = 0;
    for (ui::MenuItem* item : window.form()->menus()) {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(m_bar, MF_POPUP | MF_STRING | (item->enabled() ? 0 : MF_GRAYED),
                    reinterpret_cast<UINT_PTR>(popup), menu_text(*item).c_str());
        m_places[item] = {m_bar, position++, popup, 0};
        m_popups[popup] = item;
        add_items(popup, *item);
    }
    // Runs after all items are added, since only then is m_commands complete. The accelerator
    // carries the leaf's own id, so the key arrives at command just as a choice from the menu
    // does.
    for (const auto& [id, item] : m_commands) {
        if (item->shortcut() == ui::Shortcut::CtrlF4)
            shortcuts.push_back({FCONTROL | FVIRTKEY, VK_F4, static_cast<WORD>(id)});
    }
    if (!shortcuts.empty())
        m_accelerators = CreateAcceleratorTableW(shortcuts.data(), static_cast<int>(shortcuts.size()));
}

MenuBar::~MenuBar() {
    // The bar itself belongs to the window it is set on and goes with it.
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
}

void MenuBar::add_items(HMENU menu, ui::MenuItem& parent) {
    UINT position = 0;
    for (ui::MenuItem* child : parent.items()) {
        const UINT state = child->enabled() ? 0 : MF_GRAYED;
        if (child->items().empty()) {
            // The count of leaves so far makes the ids unique across all popups: the first leaf
            // gets 1000, the next 1001. This relies on m_commands never losing an entry.
            const UINT id = first_command + static_cast<UINT>(m_commands.size());
            AppendMenuW(menu, MF_STRING | state, id, menu_text(*child).c_str());
            m_places[child] = {menu, position++, nullptr, id};
            m_commands[id] = child;
            // Needs the leaf's entry in m_places, which show_checked looks up with at and which
            // would otherwise throw.
            show_checked(*child);
        } else {
            HMENU popup = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(popup),
                        menu_text(*child).c_str());
            m_places[child] = {menu, position++, popup, 0};
            m_popups[popup] = child;
            add_items(popup, *child);
        }
    }
}

void MenuBar::popup_opening(HMENU popup) {
    auto found = m_popups.find(popup);
    // A popup that is not in the map, such as the window's system menu, is ignored.
    if (found == m_popups.end())
        return;
    ui::MenuItem* item = found->second;
    m_window.deliver([item] { item->click(); });
}

bool MenuBar::command(UINT id) {
    auto found = m_commands.find(id);
    // False tells the caller that the id is none of the menu's.
    if (found == m_commands.end())
        return false;
    ui::MenuItem* item = found->second;
    m_window.deliver([this, item] {
        item->click();
        // Sets the mark from the item's state after the click, whether or not the click changed
        // it.
        show_checked(*item);
    });
    return true;
}

void MenuBar::show_checked(const ui::MenuItem& item) {
    const Place& place = m_places.at(&item);
    CheckMenuItem(place.parent, place.position, MF_BYPOSITION | (item.checked() ? MF_CHECKED : MF_UNCHECKED));
}

void MenuBar::update(ui::MenuItem& item, ui::Property property) {
    auto found = m_places.find(&item);
    if (found == m_places.end())
        return;
    const Place& place = found->second;
    // Only leaves carry a check mark; the change is ignored for an item with a popup.
    if (property == ui::Property::Checked && !place.popup) {
        show_checked(item);
    } else if (property == ui::Property::Enabled) {
        EnableMenuItem(place.parent, place.position,
                       MF_BYPOSITION | (item.enabled() ? MF_ENABLED : MF_GRAYED));
        // The bar is part of the window's frame and is not repainted by EnableMenuItem, so a
        // change in it needs DrawMenuBar. Entries of a popup are drawn when it opens.
        if (place.parent == m_bar)
            DrawMenuBar(m_window.handle());
    }
}

HMENU MenuBar::popup(const ui::MenuItem& item) const {
    auto found = m_places.find(&item);
    return found == m_places.end() ? nullptr : found->second.popup;
}

UINT MenuBar::command_id(const ui::MenuItem& item) const {
    auto found = m_places.find(&item);
    return found == m_places.end() ? 0 : found->second.id;
}

} // namespace platform::win32
