#include "app/frm_main.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "support/child_processes.h"
#include "support/scoped_environment.h"
#include "support/temp_prefix.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

using test_support::lines_of;
using test_support::no_child_left;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(LaunchQtTest, ClickOnTheConnectButtonStartsTheTerminal) {
    test_support::TempPrefix prefix;
    const fs::path record = prefix.path() / "record.txt";
    const fs::path terminal = prefix.drive_c() / "HTERM" / "HIDETERM.EXE";
    fs::create_directories(terminal.parent_path());
    test_support::write_file(terminal, "#!/bin/sh\n{ for argument in \"$@\"; do printf 'argument %s\\n' "
                                       "\"$argument\"; done; } >> '" +
                                           record.string() + "'\n");
    fs::permissions(terminal, fs::perms::owner_all);
    prefix.write_windows_file("Hideterm.INI", "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n");
    // No wine to fall back on: the stand-in must be run as it is.
    const test_support::ScopedEnvironment path("PATH", (prefix.path() / "bin").string());

    char name[] = "launch_qt_test";
    char* argv[] = {name, nullptr};
    platform::qt::QtToolkit toolkit(1, argv);
    const platform::WineHost wine(prefix.path());
    racefeed::Program program(wine, toolkit);
    app::FRM_MAIN main(toolkit, program.profile, program.state, wine);
    main.load();
    toolkit.show(main);
    program.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    main.reservation_list().YOYAKU_LIST_REFRESH();

    // A message box would wait for a user: note its text and close it, so that the test fails
    // instead of hanging.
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
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "ＪＲＡ－ＶＡＮへ接続する");
    QTest::mouseClick(button, Qt::LeftButton);

    ASSERT_TRUE(no_child_left());
    EXPECT_EQ(lines_of(record), std::vector<std::string>{"argument RACEFEED"});
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
