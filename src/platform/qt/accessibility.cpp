#include "platform/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace platform::qt {

namespace {

constexpr const char* role_property = "racefeed_accessible_role";

// A combo box read by its accessible name, its current entry as its value (Qt's own interface
// names a combo box by its current entry on Linux). The list it opens is its one child; opening
// it is its action.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text which) const override {
        return which == QAccessible::Value ? combo()->currentText() : QAccessibleWidget::text(which);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
};

// Asked for each class of the object, most derived first: the first ask answers for ours.
QAccessibleInterface* with_role(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(role_property);
    if (!role.isValid())
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new NamedComboBox(combo);
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void set_accessible_role(QWidget& widget, QAccessible::Role role) {
    widget.setProperty(role_property, static_cast<int>(role));
    // An interface Qt already made (a widget may announce itself while it is built, when a screen
    // reader listens) is dropped, so that the next look-up makes ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
        made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void install_accessibility() {
    QAccessible::installFactory(with_role);
}

} // namespace platform::qt
