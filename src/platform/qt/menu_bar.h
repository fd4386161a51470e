#pragma once

#include "platform/ui/menu.h"

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform::qt {

class FormWindow;

// The form's menus in a QMenuBar: a QMenu for each item that has items, a QAction for each
// leaf. Opening a menu fires its item's Click before it shows; choosing a leaf or pressing its
// shortcut fires the leaf's. A check mark shows exactly while the item is checked: Qt's own
// toggling is undone, the item decides.
class MenuBarView {
public:
    MenuBarView(FormWindow& window, QMenuBar& bar);

    void update(ui::MenuItem& item, ui::Property property);
    // The action of an item (a submenu's menu action), for tests and tools.
    QAction* action(const ui::MenuItem& item) const;

private:
    void add_items(QMenu& menu, const ui::MenuItem& parent);
    QMenu* add_submenu(QWidget& owner, ui::MenuItem& item);
    void add_leaf(QMenu& menu, ui::MenuItem& item);
    void show_checked(const ui::MenuItem& item);

    FormWindow& m_window;
    std::map<const ui::MenuItem*, QAction*> m_actions;
};

} // namespace platform::qt
