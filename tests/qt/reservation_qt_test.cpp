/*
 * Drives the two reservation editors with mouse and key events and checks the codes that end up in
 * RACEFEED.INI. Each test hands with_modal a function that plays the user and one that opens the
 * editor; the opening call waits in the modal loop, and the user's part runs from a timer inside
 * that loop. What the user saw is kept in a local struct and checked after the editor has closed.
 * The fixture first gives each kind and course the reset code, and polls for message boxes while
 * events run.
 */
#include "platform/encoding.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "program/program.h"
#include "qt_program.h"
#include "reservation/frm_yoyaku.h"
#include "reservation/frm_yoyaku2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A hidden window of the same name does not count, so with_modal can poll this until the editor is
// really on the screen. Null means not yet.
QWidget* shown_window(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return window;
    return nullptr;
}

// The editors over a temporary prefix and the Qt toolkit. A message box would wait for a
// user: it is noted and answered, so that a test fails instead of hanging.
struct ReservationQtTest : ::testing::Test, qt_tests::QtPrefix, racefeed::Program {
    // Bases are built in the order they are listed, so the prefix and the toolkit exist by the
    // time Program takes them. Program must stay last.
    ReservationQtTest() : racefeed::Program(prefix.windows_directory(), toolkit) {}

    std::vector<std::string> messages;
    QTimer closer;

    void SetUp() override {
        // With a known code under each kind and course, a test can tell the one entry it changed
        // from those that must stay as they were.
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                profile.INI_WRITE(kind.label, course.label, profile::reset_code);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    messages.push_back(box->text().toStdString());
                    box->accept();
                }
            }
        });
        // The timer also fires inside a message box's own event loop, which is what lets it close
        // a box that is blocking the test.
        closer.start(50);
    }

    // Runs `user` on the modal window `window_name` once it shows, while `open` waits for it.
    // Cancel closes a window that the user left open, so that the test cannot hang.
    void with_modal(const QString& window_name, const std::function<void(QWidget&)>& user,
                    const std::function<void()>& open) {
        // A zero delay does not run this at once: it waits for an event loop to turn, which
        // happens when open() enters the modal one.
        QTimer::singleShot(0, [&] {
            QWidget* window = nullptr;
            // Events are handled in slices of at most 20 ms, for up to five seconds, because the
            // window can only appear if they are. If it never does, the user's part is skipped and
            // the test fails on its clicked flag.
            for (QDeadlineTimer deadline(5000); !window && !deadline.hasExpired();) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                window = shown_window(window_name);
            }
            if (window && QTest::qWaitForWindowExposed(window))
                user(*window);
        });
        QTimer::singleShot(15000, [&] {
            if (QWidget* window = shown_window(window_name))
                if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("Command1(1)")))
                    cancel->click();
        });
        open();
    }
};

TEST_F(ReservationQtTest, ClickOnTheDateBoxShowsTheFieldsAndOkWritesTheCodes) {
    // All flags start false, so a user function that gives up early, on a missing widget for
    // example, is caught by the check of clicked.
    struct Seen {
        bool hidden_before = false, fields_after = false, label_after = false, clicked = false;
        std::string label;
    } seen;
    with_modal(
        QStringLiteral("FRM_YOYAKU"),
        [&](QWidget& window) {
            auto* box = window.findChild<QCheckBox*>(QStringLiteral("CHK2_TOK(2)"));
            auto* label = window.findChild<QLabel*>(QStringLiteral("LBL2_TOK(2)"));
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("Command1(0)"));
            std::vector<QLineEdit*> fields;
            for (int i = 0; i < 4; ++i)
                fields.push_back(window.findChild<QLineEdit*>(QStringLiteral("TXT2_TOK(%1)").arg(i)));
            if (!box || !label || !ok || std::count(fields.begin(), fields.end(), nullptr) > 0)
                return;
            seen.hidden_before = !fields[0]->isVisible() && !label->isVisible();
            QTest::mouseClick(box, Qt::LeftButton);
            seen.fields_after =
                std::all_of(fields.begin(), fields.end(), [](QLineEdit* f) { return f->isVisible(); });
            seen.label_after = label->isVisible();
            seen.label = label->text().toStdString();

            // The x tests that a letter is dropped from a date field. The fields 96, 2, 29 and 1
            // are padded to two digits and stored as 96-02-29 followed by 01, which gives
            // 00196-02-2901 after the leading 001.
            const char* typed[] = {"96", "2", "x29", "1"};
            for (int i = 0; i < 4; ++i) {
                QTest::mouseClick(fields[static_cast<std::size_t>(i)], Qt::LeftButton);
                QTest::keyClicks(fields[static_cast<std::size_t>(i)], QString::fromLatin1(typed[i]));
            }
            QTest::mouseClick(ok, Qt::LeftButton);
            seen.clicked = true;
        },
        [&] { reservation::open_course_editor(toolkit, profile, state, 0); });

    ASSERT_TRUE(seen.clicked);
    EXPECT_TRUE(seen.hidden_before);
    EXPECT_TRUE(seen.fields_after);
    EXPECT_TRUE(seen.label_after);
    EXPECT_EQ(seen.label, "日以降");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "東京"), "00196-02-2901");
    // Another course of the same kind keeps its reset code, so OK did not spread the typed date.
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "札幌"), profile::reset_code);
    // The raw bytes are checked as well as the parsed value: the line must be in code page 932 and
    // end in CR LF.
    EXPECT_NE(
        prefix.read_windows_file("RACEFEED.INI").find(platform::utf8_to_cp932("東京=00196-02-2901\r\n")),
        std::string::npos);
}

TEST_F(ReservationQtTest, ClickOnABoxAndOkWritesThePersonnelValues) {
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    profile.INI_WRITE("調教師", "DOWNLOAD", "0");
    // This value holds two flags, one for each of the last two boxes. "01" leaves the third box
    // clear and ticks the fourth; clicking the third then turns the value into "11", while the
    // jockey and trainer values stay as they were.
    profile.INI_WRITE("特別登録馬", "DOWNLOAD", "01");
    struct Seen {
        std::vector<bool> opened;
        bool clicked = false;
    } seen;
    with_modal(
        QStringLiteral("FRM_YOYAKU2"),
        [&](QWidget& window) {
            std::vector<QCheckBox*> boxes;
            for (int i = 0; i < 4; ++i)
                boxes.push_back(window.findChild<QCheckBox*>(QStringLiteral("Check1(%1)").arg(i)));
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("Command1(0)"));
            if (!ok || std::count(boxes.begin(), boxes.end(), nullptr) > 0)
                return;
            // The states are read before the click, so they show how the stored values were loaded
            // and not what the user did.
            for (QCheckBox* box : boxes)
                seen.opened.push_back(box->isChecked());
            QTest::mouseClick(boxes[2], Qt::LeftButton);
            QTest::mouseClick(ok, Qt::LeftButton);
            seen.clicked = true;
        },
        [&] { reservation::open_personnel_dialog(toolkit, profile); });

    ASSERT_TRUE(seen.clicked);
    EXPECT_EQ(seen.opened, (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(store.get("RACEFEED.INI", "騎手", "DOWNLOAD"), "1");
    EXPECT_EQ(store.get("RACEFEED.INI", "調教師", "DOWNLOAD"), "0");
    EXPECT_EQ(store.get("RACEFEED.INI", "特別登録馬", "DOWNLOAD"), "11");
}

} // namespace
