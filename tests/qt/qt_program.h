#pragma once

#include "app/frm_main.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "support/temp_prefix.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qt_tests {

// What a program over the Qt toolkit works on, made before it: a temporary prefix whose
// terminal profile names C:\DL, and the toolkit.
struct QtPrefix {
    QtPrefix() { prefix.write_windows_file("Hideterm.INI", "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n"); }

    test_support::TempPrefix prefix;
    char name[9] = "qt_tests";
    char* argv[2] = {name, nullptr};
    platform::qt::QtToolkit toolkit{1, argv};
    platform::WineHost wine{prefix.path()};
};

// The program's composition over the Qt toolkit and a temporary prefix whose terminal profile
// names C:\DL (with a folder HYO in it), the main window loaded and shown. Each other window is
// reached as a user reaches it, through the main window.
struct QtProgram : QtPrefix, racefeed::Program {
    QtProgram() : racefeed::Program(wine.windows_directory(), toolkit) {
        std::filesystem::create_directories(prefix.drive_c() / "DL" / "HYO");
        main.load();
        toolkit.show(main);
        main_window = toolkit.window(main);
        EXPECT_TRUE(main_window && QTest::qWaitForWindowActive(main_window));
    }

    // Runs `user` on the modal window of the form named `form_name` once it is shown and active,
    // while `open` waits for it to close; a window that `user` left open is closed.
    void while_open(const char* form_name, const std::function<void(platform::qt::FormWindow&)>& user,
                    const std::function<void()>& open) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            platform::qt::FormWindow* shown = nullptr;
            for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(10)) {
                shown = dynamic_cast<platform::qt::FormWindow*>(QApplication::activeWindow());
                if (shown && shown->objectName() == QLatin1String(form_name))
                    break;
                shown = nullptr;
            }
            if (!shown)
                return;
            ran = true;
            user(*shown);
            if (shown->form())
                shown->form()->close();
        });
        // A window that never became active would leave the modal loop waiting.
        QTimer::singleShot(15000, [this] {
            for (const auto& window : QApplication::topLevelWidgets())
                if (auto* form_window = dynamic_cast<platform::qt::FormWindow*>(window);
                    form_window && form_window != main_window && form_window->form())
                    form_window->form()->close();
        });
        open();
        EXPECT_TRUE(ran) << form_name << " did not become active";
    }

    std::string ini(std::string_view section, std::string_view key) const {
        return store.get("RACEFEED.INI", section, key);
    }

    app::FRM_MAIN main{toolkit, profile, state, wine};
    platform::qt::FormWindow* main_window = nullptr;
};

} // namespace qt_tests
