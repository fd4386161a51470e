// racefeed_bare_window [--text]: an empty Qt main window, started and ended as
// racefeed_startup_probe is, as the yardstick of the start-up benchmark. With --text it shows
// one line of Japanese text, which adds what any window with text pays once: the font
// configuration and a Japanese font.

#include "quit_when_shown.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char** argv) {
    const bool with_text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    tools::QuitWhenShown quit;
    application.installEventFilter(&quit);
    QMainWindow window;
    if (with_text)
        window.setCentralWidget(new QLabel(QStringLiteral("予約状況 RACEFEED")));
    window.show();
    return QApplication::exec();
}
