#pragma once

#include <QIcon>

namespace platform::qt {

// The program's own icon, from the pictures the build draws from resources/racefeed.svg and
// compiles into the program.
QIcon make_program_icon();

} // namespace platform::qt
