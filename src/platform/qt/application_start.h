#pragma once

#include <QApplication>

#include <memory>

namespace platform::qt {

// The application object, or, when no display can be opened, one line on standard error that
// says so and the end of the process with status 1, in place of Qt's abort. Qt's own messages
// while it connects are held back and written only once the connection has succeeded.
std::unique_ptr<QApplication> start_application(int& argc, char** argv);

} // namespace platform::qt
