#include "platform/qt/accessible_roles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform::qt {

namespace {

constexpr const char* role_property = "racefeed_accessible_role";

// Our widgets declare no meta-object of their own, so Qt asks for them under the name "QWidget".
QAccessibleInterface* with_role(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(role_property);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void set_accessible_role(QWidget& widget, QAccessible::Role role) {
    widget.setProperty(role_property, static_cast<int>(role));
}

void install_accessible_roles() {
    QAccessible::installFactory(with_role);
}

} // namespace platform::qt
