// racefeed_startup_probe: the program itself, ended as soon as its main window has been shown,
// for the start-up benchmark.

#include "platform/qt/qt_toolkit.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "quit_when_shown.h"

#include <QApplication>

#include <iostream>

int main(int, char** argv) {
    platform::wine::WineHost host(platform::wine::find_user_prefix(std::cerr),
                                  platform::wine::WineHost::installed_starter());
    platform::qt::QtToolkit toolkit(1, argv);
    tools::QuitWhenShown quit;
    QCoreApplication::instance()->installEventFilter(&quit);
    return program::run_program(host, toolkit);
}
