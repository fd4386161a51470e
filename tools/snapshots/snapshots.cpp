// racefeed_snapshots OUTPUT_FOLDER: renders every window of the program to PNG under the
// offscreen platform, against a temporary prefix with sample reservations.

#include "app/frm_main.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "sample_prefix.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

struct Session {
    platform::qt::QtToolkit& toolkit;
    app::FRM_MAIN& main;
    std::filesystem::path folder;
};

// Serves events until `ready` holds, for at most a few seconds.
template <class Ready> bool wait_until(Ready ready) {
    QDeadlineTimer deadline(5000);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QWidget* shown_window(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible() && window->windowHandle() &&
            window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

bool save(QWidget& widget, const Session& session, const std::string& name) {
    const auto file = session.folder / (name + ".png");
    if (!widget.grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);
    return true;
}

QWidget& main_window(const Session& session) {
    return *session.toolkit.window(session.main);
}

bool snapshot_main(Session& session) {
    QWidget* window = nullptr;
    if (!wait_until([&] { return (window = shown_window(QStringLiteral("FRM_MAIN"))) != nullptr; }))
        return false;
    return save(*window, session, "FRM_MAIN");
}

// Opens one of the main window's menus (its Click runs, as when the user opens it) and
// saves the popup.
bool snapshot_menu(Session& session, const char* menu_name) {
    auto* menu = main_window(session).findChild<QMenu*>(QString::fromLatin1(menu_name));
    if (!menu)
        return false;
    menu->popup(main_window(session).mapToGlobal(QPoint(0, 0)));
    const bool shown = wait_until([&] { return menu->isVisible(); });
    const bool saved = shown && save(*menu, session, std::string("FRM_MAIN-") + menu_name);
    menu->close();
    return saved;
}

// Opens a modal window by `open`, saves it once it shows, then closes it with its button.
bool snapshot_modal(Session& session, const char* window_name, const std::function<void()>& open,
                    const char* close_button) {
    bool saved = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = nullptr;
        if (!wait_until(
                [&] { return (window = shown_window(QString::fromLatin1(window_name))) != nullptr; })) {
            std::fprintf(stderr, "%s did not show\n", window_name);
            std::exit(EXIT_FAILURE);
        }
        saved = save(*window, session, window_name);
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(close_button));
        if (!button) {
            std::fprintf(stderr, "%s has no button %s\n", window_name, close_button);
            std::exit(EXIT_FAILURE);
        }
        button->click();
    });
    open();
    return saved;
}

std::function<void()> choose_menu_item(Session& session, const char* item) {
    return [&session, item] {
        if (auto* action = main_window(session).findChild<QAction*>(QString::fromLatin1(item)))
            action->trigger();
    };
}

std::function<void()> press_button(Session& session, const char* button) {
    return [&session, button] {
        if (auto* widget = main_window(session).findChild<QPushButton*>(QString::fromLatin1(button)))
            widget->click();
    };
}

struct Snapshot {
    const char* name;
    bool (*take)(Session&);
};

// One entry a window (or menu); each saves <name>.png.
const Snapshot snapshots[] = {
    {"FRM_MAIN", snapshot_main},
    {"FRM_MAIN-SETTEI", [](Session& s) { return snapshot_menu(s, "SETTEI"); }},
    {"FRM_MAIN-DOWNPATH", [](Session& s) { return snapshot_menu(s, "DOWNPATH"); }},
    {"FRM_VERSION",
     [](Session& s) { return snapshot_modal(s, "FRM_VERSION", choose_menu_item(s, "VER"), "Command1"); }},
    {"FRM_YOYAKU",
     [](Session& s) {
         return snapshot_modal(s, "FRM_YOYAKU", press_button(s, "CMD_YOYAKU(0)"), "Command1(1)");
     }},
    {"FRM_YOYAKU2",
     [](Session& s) {
         return snapshot_modal(s, "FRM_YOYAKU2", press_button(s, "CMD_YOYAKU2"), "Command1(1)");
     }},
    {"Frm_DOWNLOAD",
     [](Session& s) { return snapshot_modal(s, "Frm_DOWNLOAD", choose_menu_item(s, "HYO"), "Command1(1)"); }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: racefeed_snapshots OUTPUT_FOLDER\n");
        return EXIT_FAILURE;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    tools::SamplePrefix sample;
    platform::qt::QtToolkit toolkit(1, argv);
    platform::WineHost prefix(sample.path());
    racefeed::Program program(prefix, toolkit);
    app::FRM_MAIN main_form(toolkit, program.profile, program.state, prefix);

    Session session{toolkit, main_form, folder};
    int failures = 0;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        for (const auto& snapshot : snapshots) {
            if (!snapshot.take(session)) {
                std::fprintf(stderr, "no snapshot of %s\n", snapshot.name);
                ++failures;
            }
        }
        ran = true;
        QCoreApplication::quit();
    });
    toolkit.run(main_form);
    if (!ran) {
        std::fprintf(stderr, "the program ended before the snapshots\n");
        return EXIT_FAILURE;
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
