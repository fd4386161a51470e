#pragma once

#include <QAccessible>

class QWidget;

namespace platform::qt {

// The accessible role of a widget of ours where Qt's own interface would say too little: a
// form's window (a frame or a dialog) and a frame (a grouping), which Qt announces as plain
// fillers, and the drive list (a combo box that Qt would name by its current entry). Set by
// whoever makes the widget.
void set_accessible_role(QWidget& widget, QAccessible::Role role);

// Lets Qt's accessibility ask for those roles; once, after the application object exists.
void install_accessibility();

} // namespace platform::qt
