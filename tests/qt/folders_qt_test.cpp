/*
 * Drives the folder dialog with real mouse events and checks that a double click, not a single
 * one, changes the chosen folder and that OK stores it. The call that shows the dialog blocks
 * until it closes, so the clicking is queued on a timer beforehand and runs inside the dialog's
 * own event loop. What the timer sees is kept in a local struct and judged after the call returns.
 */
#include "folders/frm_download.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "support/temp_prefix.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

QWidget* shown_window(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return window;
    return nullptr;
}

// The point is in viewport coordinates, so clicks must go to the list's viewport. A text with no
// match, or several, gives (-1, -1), which lies on no row.
QPoint centre_of_row(QListWidget& list, const QString& text) {
    const auto items = list.findItems(text, Qt::MatchExactly);
    if (items.size() != 1)
        return {-1, -1};
    return list.visualItemRect(items.front()).center();
}

TEST(FoldersQtTest, DoubleClickInTheFolderListPicksTheFolderASingleClickOnlyHighlights) {
    test_support::TempPrefix prefix;
    fs::create_directories(prefix.drive_c() / "DL" / "HYO");
    fs::create_directories(prefix.drive_c() / "DL" / "競馬表");
    prefix.write_windows_file("RACEFEED.INI", "[DOWNLOAD]\r\nPATH=C:\\DL\r\nHYO_PATH=C:\\DL\r\n");

    char name[] = "folders_qt_test";
    char* argv[] = {name, nullptr};
    platform::qt::QtToolkit toolkit(1, argv);
    const platform::WineHost wine(prefix.path());
    racefeed::Program program(prefix.windows_directory(), toolkit);

    // Filled while the dialog is open. An early return in the timer leaves clicked false, which is
    // what the first assertion after the call catches.
    struct Seen {
        std::string caption, drive, after_single_click, after_double_click;
        int rows = 0;
        bool clicked = false;
    } seen;
    QTimer::singleShot(0, [&] {
        QWidget* window = nullptr;
        // The dialog may not be up when the timer fires, so events are pumped in slices of up to
        // 20 ms until it shows or 5 seconds pass.
        for (QDeadlineTimer deadline(5000); !window && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            window = shown_window(QStringLiteral("Frm_DOWNLOAD"));
        }
        if (!window || !QTest::qWaitForWindowExposed(window))
            return;
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* list = window->findChild<QListWidget*>(QStringLiteral("Dir1"));
        auto* drives = window->findChild<QComboBox*>(QStringLiteral("Drive1"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
        if (!label || !list || !drives || !ok)
            return;
        seen.caption = window->windowTitle().toStdString();
        seen.drive = drives->currentText().toStdString();
        seen.rows = list->count();

        const QPoint row = centre_of_row(*list, QStringLiteral("HYO"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        // Read before the double click, which changes the same label.
        seen.after_single_click = label->text().toStdString();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        seen.after_double_click = label->text().toStdString();
        QTest::mouseClick(ok, Qt::LeftButton);
        seen.clicked = true;
    });
    // A window that did not show or lacks a widget would leave the modal loop waiting.
    QTimer::singleShot(15000, [&] {
        // Fires well after the search and the exposure wait, 5 seconds each by default, have given
        // up. Once the dialog has closed no window is found and nothing happens.
        if (auto* window = shown_window(QStringLiteral("Frm_DOWNLOAD")))
            if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("Command1(1)")))
                cancel->click();
    });
    folders::choose_download_folder(toolkit, program.profile, program.state, wine, profile::data_kinds[3]);

    // Fatal, because without the clicks the values below would be empty defaults.
    ASSERT_TRUE(seen.clicked);
    EXPECT_EQ(seen.caption, "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)");
    EXPECT_EQ(seen.drive, "c:");
    EXPECT_EQ(seen.rows, 4); // c:\, DL, HYO, 競馬表
    EXPECT_EQ(seen.after_single_click, "C:\\DL");
    EXPECT_EQ(seen.after_double_click, "C:\\DL\\HYO");
    EXPECT_EQ(program.store.get("RACEFEED.INI", "DOWNLOAD", "HYO_PATH"), "C:\\DL\\HYO");
    EXPECT_EQ(program.state.CUR_PATH, "C:\\DL\\HYO");
}

} // namespace
