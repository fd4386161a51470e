#pragma once

#include <QIcon>

namespace platform::qt {

// The program's own icon, drawn from the SVG compiled into the program at the small sizes
// window managers and the version window ask for.
QIcon make_program_icon();

} // namespace platform::qt
