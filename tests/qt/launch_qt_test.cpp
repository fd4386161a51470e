#include "app/frm_main.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "support/child_processes.h"
#include "support/files.h"
#include "support/program_images.h"
#include "support/scoped_environment.h"
#include "support/stand_in_scripts.h"
#include "support/temp_prefix.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::lines_of;
using test_support::no_child_left;
using test_support::write_program;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// The main window of the Qt toolkit over a prefix whose Hideterm.INI names C:\HTERM, with a
// reservation in its list; stand-ins record their arguments. PATH holds only a folder of the
// test's own. A message box would wait for a user: its text is noted and it is closed, so that a
// test fails instead of hanging.
class QtConnection {
public:
    QtConnection() {
        prefix.write_windows_file("Hideterm.INI",
                                  "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n");
        fs::create_directories(m_bin);
    }

    void add_terminal(std::string_view bytes, fs::perms mode) const {
        write_program(prefix.drive_c() / "HTERM" / "HIDETERM.EXE", bytes, mode);
    }
    std::string recording_script() const {
        return "#!/bin/sh\n{ for argument in \"$@\"; do printf 'argument %s\\n' \"$argument\"; done; } >> '" +
               m_record.string() + "'\n";
    }
    // A stand-in wine on PATH in an installation with its 64-bit Windows libraries only.
    void add_wine_without_32bit_side() const {
        write_program(m_bin / "wine", recording_script(), fs::perms::owner_all);
        write_program(prefix.path() / "lib" / "wine" / "x86_64-windows" / "ntdll.dll", "MZ",
                      fs::perms::owner_read);
    }

    // A stand-in wine on PATH that answers as the starter does, after a while: it makes `begun`
    // when it starts and `ended` just before it answers that the terminal started.
    void add_slow_starter_wine(const fs::path& begun, const fs::path& ended) const {
        write_program(m_bin / "wine",
                      "#!/bin/sh\n: > '" + begun.string() + "'\n/bin/sleep 1.5\n: > '" + ended.string() +
                          "'\nexit 0\n",
                      fs::perms::owner_all);
    }

    // Shows the main window, clicks its connect button and returns the messages it showed.
    // `watch` is called with the window once it shows, before the click.
    std::vector<std::string> click_connect(const std::optional<fs::path>& starter = std::nullopt,
                                           const std::function<void(QWidget&)>& watch = {}) {
        char name[] = "launch_qt_test";
        char* argv[] = {name, nullptr};
        platform::qt::QtToolkit toolkit(1, argv);
        const platform::wine::WineHost wine(prefix.path(), starter);
        program::Program program(wine, toolkit);
        app::FRM_MAIN main(toolkit, program.profile, program.state, wine);
        main.load();
        toolkit.show(main);
        program.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
        main.reservation_list().YOYAKU_LIST_REFRESH();

        std::vector<std::string> messages;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&messages] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    messages.push_back(box->text().toStdString());
                    box->accept();
                }
            }
        });
        closer.start(50);

        QWidget* window = toolkit.window(main);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* button = window->findChild<QPushButton*>(QStringLiteral("Command1"));
        EXPECT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), "ＪＲＡ－ＶＡＮへ接続する");
        if (watch)
            watch(*window);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(no_child_left());
        return messages;
    }

    std::vector<std::string> recorded() const {
        return fs::exists(m_record) ? lines_of(m_record) : std::vector<std::string>{};
    }

    test_support::TempPrefix prefix;

private:
    fs::path m_record = prefix.path() / "record.txt";
    fs::path m_bin = prefix.path() / "bin";
    test_support::ScopedEnvironment m_path{"PATH", m_bin.string()};
    test_support::ScopedEnvironment m_wine{"WINE", std::nullopt};
};

TEST(LaunchQtTest, ClickOnTheConnectButtonStartsTheTerminal) {
    QtConnection connection;
    // No wine to fall back on: the stand-in must be run as it is.
    connection.add_terminal(connection.recording_script(), fs::perms::owner_all);
    const std::vector<std::string> messages = connection.click_connect();
    EXPECT_EQ(connection.recorded(), std::vector<std::string>{"argument RACEFEED"});
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(LaunchQtTest, A32BitTerminalThisWineCannotRunIsToldInTheMessageBoxAndNotStarted) {
    QtConnection connection;
    connection.add_terminal(
        test_support::program_image({.bits = test_support::ProgramImageSpec::Bits::Bits32}),
        fs::perms::owner_read | fs::perms::owner_write);
    connection.add_wine_without_32bit_side();
    const std::vector<std::string> messages = connection.click_connect();
    EXPECT_THAT(messages,
                ::testing::ElementsAre(::testing::AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"),
                                                        HasSubstr("sudo apt install wine32:i386"))));
    EXPECT_TRUE(connection.recorded().empty());
}

// The start waits for Wine until the terminal is told loaded or not; meanwhile the window keeps
// turning its event loop and painting.
TEST(LaunchQtTest, TheWindowKeepsPaintingWhileTheStartWaitsForWine) {
    QtConnection connection;
    connection.add_terminal("MZ\x90", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path begun = connection.prefix.path() / "wine-begun";
    const fs::path ended = connection.prefix.path() / "wine-ended";
    connection.add_slow_starter_wine(begun, ended);
    const fs::path starter = connection.prefix.path() / "racefeed-start.exe";
    test_support::write_file(starter, "MZ");

    // Counts what reaches the window while wine is at work.
    struct PaintCounter : QObject {
        std::function<bool()> waiting;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && waiting())
                ++paints;
            return false;
        }
    } counter;
    counter.waiting = [&] { return fs::exists(begun) && !fs::exists(ended); };
    int turns = 0;
    QTimer ticker;
    QWidget* watched = nullptr;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!counter.waiting() || !watched)
            return;
        ++turns;
        watched->update();
    });
    const std::vector<std::string> messages = connection.click_connect(starter, [&](QWidget& window) {
        watched = &window;
        window.installEventFilter(&counter);
        ticker.start(20);
    });
    EXPECT_TRUE(fs::exists(ended));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_GT(turns, 0);
    EXPECT_GT(counter.paints, 0);
}

} // namespace
