#pragma once

#include "toolkit_driver.h"

namespace qt_tests {

// The program over the Qt toolkit, as the suite's driver makes it, with the main window loaded
// and shown from the start. Each other window is reached as a user reaches it, through the
// main window.
struct QtProgram : QtDriver {
    QtProgram() { open_main(); }
};

} // namespace qt_tests
