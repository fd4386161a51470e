#pragma once

#include <QAccessible>

class QWidget;

namespace platform::qt {

// The accessible role of a widget of ours that Qt would otherwise announce as a plain filler:
// a form's window (frame or dialog) and a frame (a grouping). Set by whoever makes the widget,
// before a screen reader first asks for it.
void set_accessible_role(QWidget& widget, QAccessible::Role role);

// Lets Qt's accessibility ask for those roles; once, after the application object exists.
void install_accessible_roles();

} // namespace platform::qt
