// racefeed_bare_window: an empty Qt main window, started and ended as racefeed_startup_probe
// is, as the yardstick of the start-up benchmark.

#include "quit_when_shown.h"

#include <QApplication>
#include <QMainWindow>

int main(int, char** argv) {
    int argc = 1;
    QApplication application(argc, argv);
    tools::QuitWhenShown quit;
    application.installEventFilter(&quit);
    QMainWindow window;
    window.show();
    return QApplication::exec();
}
