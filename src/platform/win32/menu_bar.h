#pragma once

#include "platform/ui/menu.h"

#include <windows.h>

#include <map>

namespace platform::win32 {

class FormWindow;

// The form's menus as a Win32 menu bar: a popup menu for each item that has items, a command
// for each leaf, and an accelerator table for the leaves' shortcuts. Opening a menu
// (WM_INITMENUPOPUP) fires its item's Click before it shows; choosing a leaf or pressing its
// shortcut fires the leaf's. A check mark shows exactly while the item is checked.
class MenuBar {
public:
    explicit MenuBar(FormWindow& window);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    HMENU handle() const { return m_bar; }
    HACCEL accelerators() const { return m_accelerators; }

    // WM_INITMENUPOPUP for one of the bar's popups.
    void popup_opening(HMENU popup);
    // WM_COMMAND from a menu or an accelerator.
    bool command(UINT id);
    void update(ui::MenuItem& item, ui::Property property);

    // For tests and tools: an item's popup (items with items) or command (leaves).
    HMENU popup(const ui::MenuItem& item) const;
    UINT command_id(const ui::MenuItem& item) const;

private:
    struct Place {
        HMENU parent;
        UINT position;
        HMENU popup; // nullptr for a leaf
        UINT id;     // 0 for an item with items
    };

    void add_items(HMENU menu, ui::MenuItem& parent);
    void show_checked(const ui::MenuItem& item);

    FormWindow& m_window;
    HMENU m_bar;
    HACCEL m_accelerators = nullptr;
    std::map<const ui::MenuItem*, Place> m_places;
    std::map<HMENU, ui::MenuItem*> m_popups;
    std::map<UINT, ui::MenuItem*> m_commands;
};

} // namespace platform::win32
