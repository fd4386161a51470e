// racefeed_snapshots OUTPUT_FOLDER: renders every window of the program to PNG under the
// offscreen platform, against a temporary prefix with sample reservations.

#include "app/frm_main.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "snapshot_table.h"
#include "support/sample_profile.h"
#include "support/temp_prefix.h"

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
#include <utility>

namespace {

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

// The snapshots of the table (snapshot_table.h) taken in the Qt windows.
class Session {
public:
    Session(platform::qt::QtToolkit& toolkit, app::FRM_MAIN& main, std::filesystem::path folder)
        : m_toolkit(toolkit), m_main(main), m_folder(std::move(folder)) {}

    bool main() {
        QWidget* window = nullptr;
        if (!wait_until([&] { return (window = shown_window(QStringLiteral("FRM_MAIN"))) != nullptr; }))
            return false;
        return save(*window, "FRM_MAIN");
    }

    // Opens one of the main window's menus (its Click runs, as when the user opens it) and
    // saves the popup.
    bool menu(const char* menu_name) {
        auto* menu = main_window().findChild<QMenu*>(QString::fromLatin1(menu_name));
        if (!menu)
            return false;
        menu->popup(main_window().mapToGlobal(QPoint(0, 0)));
        const bool shown = wait_until([&] { return menu->isVisible(); });
        const bool saved = shown && save(*menu, std::string("FRM_MAIN-") + menu_name);
        menu->close();
        return saved;
    }

    // Opens a modal window by `open`, saves it once it shows, then closes it with its button.
    bool modal(const snapshots::Snapshot& snapshot, const std::function<void()>& open) {
        bool saved = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = nullptr;
            if (!wait_until(
                    [&] { return (window = shown_window(QString::fromLatin1(snapshot.name))) != nullptr; })) {
                std::fprintf(stderr, "%s did not show\n", snapshot.name);
                std::exit(EXIT_FAILURE);
            }
            saved = save(*window, snapshot.name);
            auto* button = window->findChild<QPushButton*>(QString::fromLatin1(snapshot.close_button));
            if (!button) {
                std::fprintf(stderr, "%s has no button %s\n", snapshot.name, snapshot.close_button);
                std::exit(EXIT_FAILURE);
            }
            button->click();
        });
        open();
        return saved;
    }

    std::function<void()> menu_item(const char* item) {
        return [this, item] {
            if (auto* action = main_window().findChild<QAction*>(QString::fromLatin1(item)))
                action->trigger();
        };
    }

    std::function<void()> button(const char* name) {
        return [this, name] {
            if (auto* widget = main_window().findChild<QPushButton*>(QString::fromLatin1(name)))
                widget->click();
        };
    }

private:
    QWidget& main_window() { return *m_toolkit.window(m_main); }
    bool save(QWidget& widget, const std::string& name) {
        return snapshots::save(m_folder, name, [&](const std::filesystem::path& file) {
            return widget.grab().save(QString::fromStdString(file.string()), "PNG");
        });
    }

    platform::qt::QtToolkit& m_toolkit;
    app::FRM_MAIN& m_main;
    std::filesystem::path m_folder;
};

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = snapshots::output_folder(argc, argv, "racefeed_snapshots");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const test_support::TempPrefix sample;
    std::filesystem::create_directories(sample.drive_c() / "DL" / "HYO");
    test_support::write_sample_profiles(sample.windows_directory(), "C:\\DL");
    platform::qt::QtToolkit toolkit(1, argv);
    platform::wine::WineHost prefix(sample.path());
    program::Program program(prefix, toolkit);
    app::FRM_MAIN main_form(toolkit, program.profile, program.state, prefix);

    Session session(toolkit, main_form, folder);
    int failures = 0;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        failures = snapshots::take_all(session);
        ran = true;
        QCoreApplication::quit();
    });
    toolkit.run(main_form);
    return snapshots::exit_status(ran, failures);
}
