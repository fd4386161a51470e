/*
 * Builds the Qt menus once from the form's item tree, walking it recursively, and records the
 * action made for each item in one map. From then on changes run both ways: Qt's signals go
 * through the window's deliver to the item's click, and update looks up the item's action and
 * copies the changed property to it. The connections keep references to the items and to this
 * view, so both must outlive the actions.
 */
#include "platform/qt/menu_bar.h"

#include "platform/qt/form_window.h"
#include "platform/qt/look.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace platform::qt {

namespace {

// "ﾌｧｲﾙ(&F)" is read "ﾌｧｲﾙ(F)", as Qt names the menu bar's item; "&&" is a plain "&".
QString without_access_key_mark(const std::string& caption) {
    const QString marked = to_qstring(caption);
    QString plain;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // Stepping past the mark also keeps the second "&" of a pair from being read as a new
        // mark: "A&&B" gives "A&B". A lone "&" at the very end stays.
        if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
            ++i;
        plain += marked[i];
    }
    return plain;
}

} // namespace

MenuBarView::MenuBarView(FormWindow& window, QMenuBar& bar) : m_window(window) {
    bar.setObjectName(QStringLiteral("menu_bar"));
    for (ui::MenuItem* item : window.form()->menus()) {
        // A top-level item becomes a menu even when it has no items; only further down do
        // childless items become leaves.
        QMenu* menu = add_submenu(bar, *item);
        bar.addMenu(menu);
    }
}

QMenu* MenuBarView::add_submenu(QWidget& owner, ui::MenuItem& item) {
    // The owner is the Qt parent and deletes the menu, since adding a menu to a bar or another
    // menu does not pass ownership.
    auto* menu = new QMenu(to_qstring(item.caption()), &owner);
    menu->setObjectName(to_qstring(item.name()));
    menu->menuAction()->setObjectName(to_qstring(item.name()));
    menu->setAccessibleName(without_access_key_mark(item.caption()));
    menu->menuAction()->setEnabled(item.enabled());
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [this, &item] { m_window.deliver([&item] { item.click(); }); });
    m_actions[&item] = menu->menuAction();
    add_items(*menu, item);
    return menu;
}

void MenuBarView::add_items(QMenu& menu, const ui::MenuItem& parent) {
    for (ui::MenuItem* child : parent.items()) {
        if (child->items().empty())
            add_leaf(menu, *child);
        else
            menu.addMenu(add_submenu(menu, *child));
    }
}

void MenuBarView::add_leaf(QMenu& menu, ui::MenuItem& item) {
    QAction* action = menu.addAction(to_qstring(item.caption()));
    action->setObjectName(to_qstring(item.name()));
    if (item.shortcut() == ui::Shortcut::CtrlF4)
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    action->setEnabled(item.enabled());
    // Recorded before show_checked, whose at() throws for an item that is not in the map.
    m_actions[&item] = action;
    show_checked(item);
    // Qt flips a checkable action before it emits triggered. If a ticked item stays checked
    // through its click, the action is unticked by then, and show_checked ticks it again.
    QObject::connect(action, &QAction::triggered, action, [this, &item] {
        m_window.deliver([this, &item] {
            item.click();
            show_checked(item);
        });
    });
}

void MenuBarView::show_checked(const ui::MenuItem& item) {
    QAction* action = m_actions.at(&item);
    // Checkable only while checked, so an unticked item looks like any other.
    action->setCheckable(item.checked());
    action->setChecked(item.checked());
}

// Items without an action are ignored, as are properties other than these two. A submenu's Checked
// is passed over too, so its menu action never becomes checkable.
void MenuBarView::update(ui::MenuItem& item, ui::Property property) {
    QAction* action = this->action(item);
    if (!action)
        return;
    if (property == ui::Property::Checked && item.items().empty())
        show_checked(item);
    else if (property == ui::Property::Enabled)
        action->setEnabled(item.enabled());
}

QAction* MenuBarView::action(const ui::MenuItem& item) const {
    auto found = m_actions.find(&item);
    return found == m_actions.end() ? nullptr : found->second;
}

} // namespace platform::qt
