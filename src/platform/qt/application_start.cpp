#include "platform/qt/application_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::qt {
namespace {

// Qt's message handler is a plain function, so what it needs while the application is being
// made lives here, for that moment only.
std::string program_name;
std::vector<std::string> held_messages;

std::string display_problem() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11_set = x11 && *x11;
    const bool wayland_set = wayland && *wayland;
    if (!x11_set && !wayland_set)
        return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::string named;
    if (x11_set)
        named = std::string("DISPLAY=") + x11;
    if (wayland_set)
        named += (named.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
    return "cannot open a window on the display (" + named + ")";
}

// Qt ends the process with a fatal message when no platform plugin can connect to a display.
void hold_while_starting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), display_problem().c_str());
        std::_Exit(1);
    }
    held_messages.push_back(qFormatLogMessage(type, context, message).toStdString());
}

} // namespace

std::unique_ptr<QApplication> start_application(int& argc, char** argv) {
    const std::string invoked = argc > 0 && argv[0] ? argv[0] : "";
    program_name = invoked.substr(invoked.find_last_of('/') + 1);
    const QtMessageHandler previous = qInstallMessageHandler(hold_while_starting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const std::string& message : held_messages)
        std::fprintf(stderr, "%s\n", message.c_str());
    held_messages.clear();
    return application;
}

} // namespace platform::qt
