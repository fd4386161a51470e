#include "qt_program.h"
#include "windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusFrame>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::qt::FormWindow;
using qt_tests::ProgramWindow;
using qt_tests::QtProgram;

std::string focus_name() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : "(none)";
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
}

// What Tab and Shift+Tab reached in a window, and where the focus mark failed to follow.
struct Walked {
    std::string first;
    std::vector<std::string> forward, backward, unmarked, disagreeing;
};

// From the window's first focus: as many Tabs as the window has stops, then as many Shift+Tabs.
// At each step the form, Qt and the focus mark must agree on the focused control.
Walked walk(FormWindow& window, std::size_t stops) {
    Walked walked;
    walked.first = focus_name();
    const auto look = [&](std::vector<std::string>& into) {
        into.push_back(focus_name());
        auto* mark = window.findChild<QFocusFrame*>();
        if (!mark || mark->widget() != QApplication::focusWidget() || !mark->isVisible())
            walked.unmarked.push_back(focus_name());
        if (!window.form()->focused() || window.form()->focused()->name() != focus_name())
            walked.disagreeing.push_back(focus_name());
    };
    for (std::size_t i = 0; i < stops; ++i) {
        press(Qt::Key_Tab);
        look(walked.forward);
    }
    for (std::size_t i = 0; i < stops; ++i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        look(walked.backward);
    }
    return walked;
}

void expect_walk(const Walked& walked, const std::vector<std::string>& order, const char* what) {
    const std::size_t n = order.size();
    std::vector<std::string> forward, backward;
    for (std::size_t i = 1; i <= n; ++i) {
        forward.push_back(order[i % n]);
        backward.push_back(order[(n - i) % n]);
    }
    EXPECT_EQ(walked.first, order.front()) << what << ": first focus";
    EXPECT_EQ(walked.forward, forward) << what << ": Tab";
    EXPECT_EQ(walked.backward, backward) << what << ": Shift+Tab";
    EXPECT_TRUE(walked.unmarked.empty()) << what << ": no focus mark on " << walked.unmarked.front();
    EXPECT_TRUE(walked.disagreeing.empty())
        << what << ": the form's focus is not Qt's on " << walked.disagreeing.front();
}

// The course editor's rows: three boxes each, and the four date fields of a row whose date box
// is ticked.
std::vector<std::string> course_editor_order(const std::string& row_with_dates) {
    std::vector<std::string> order;
    for (const char* suffix : {"SAP", "HAK", "FUK", "NII", "TOK", "NAK", "CYU", "KYO", "HAN", "KOK", "ALL"}) {
        for (int i = 0; i < 3; ++i)
            order.push_back("CHK2_" + std::string(suffix) + "(" + std::to_string(i) + ")");
        if (suffix == row_with_dates)
            for (int i = 0; i < 4; ++i)
                order.push_back("TXT2_" + std::string(suffix) + "(" + std::to_string(i) + ")");
    }
    order.push_back("Command1(0)");
    order.push_back("Command1(1)");
    return order;
}

TEST(Keyboard, TabAndShiftTabWalkEveryWindowInReadingOrderWithNoTrap) {
    const std::vector<std::string> main_order{
        "CMD_YOYAKU(0)", "CMD_YOYAKU(4)", "CMD_YOYAKU(1)", "CMD_YOYAKU(5)", "CMD_YOYAKU(2)",
        "CMD_YOYAKU(6)", "CMD_YOYAKU(3)", "CMD_YOYAKU2",   "Check2",        "Command1"};
    struct Case {
        const char* what;
        const ProgramWindow* window; // nullptr: the main window
        std::vector<std::string> order;
        std::function<void(QtProgram&)> before;
    };
    const Case cases[] = {
        {"main window", nullptr, main_order, {}},
        {"main window, connect only",
         nullptr,
         {"Check2", "Command1"},
         [](QtProgram& p) {
             QTest::mouseClick(p.main_window->findChild<QCheckBox*>("Check2"), Qt::LeftButton);
         }},
        {"version window", &qt_tests::version_window, {"Command1"}, {}},
        {"course editor", &qt_tests::course_editor, course_editor_order("TOK"),
         [](QtProgram& p) { p.profile.INI_WRITE("出馬表", "東京", "10196-08-3103"); }},
        {"personnel dialog",
         &qt_tests::personnel_dialog,
         {"Check1(0)", "Check1(1)", "Check1(2)", "Check1(3)", "Command1(0)", "Command1(1)"},
         {}},
        {"folder dialog", &qt_tests::folder_dialog, {"Dir1", "Drive1", "Command1(0)", "Command1(1)"}, {}},
    };
    for (const auto& c : cases) {
        QtProgram program;
        if (c.before)
            c.before(program);
        if (!c.window) {
            expect_walk(walk(*program.main_window, c.order.size()), c.order, c.what);
            continue;
        }
        program.while_open(
            c.window->form,
            [&](FormWindow& window) { expect_walk(walk(window, c.order.size()), c.order, c.what); },
            [&] { c.window->open(program); });
    }
}

TEST(Keyboard, EscIsCancelInTheEditorsAndTheFolderDialogAndOkInTheVersionWindow) {
    struct Case {
        const ProgramWindow* window;
        // Changes something, as a user would before giving up, and leaves the focus somewhere.
        std::function<void(FormWindow&)> change;
    };
    const auto click = [](FormWindow& window, const char* name) {
        QTest::mouseClick(window.findChild<QWidget*>(QString::fromUtf8(name)), Qt::LeftButton);
    };
    const Case cases[] = {
        {&qt_tests::version_window, {}},
        // In a date field, whose key filter would otherwise see the Esc.
        {&qt_tests::course_editor,
         [&](FormWindow& w) {
             click(w, "CHK2_SAP(0)");
             click(w, "CHK2_TOK(2)");
             click(w, "TXT2_TOK(0)");
         }},
        {&qt_tests::personnel_dialog, [&](FormWindow& w) { click(w, "Check1(0)"); }},
        {&qt_tests::folder_dialog, [&](FormWindow& w) { click(w, "Dir1"); }},
    };
    for (const auto& c : cases) {
        QtProgram program;
        const std::string before = program.prefix.read_windows_file("RACEFEED.INI");
        bool closed_by_esc = false;
        std::string focus_at_esc;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                if (c.change)
                    c.change(window);
                focus_at_esc = focus_name();
                press(Qt::Key_Escape);
                closed_by_esc = window.form() == nullptr;
            },
            [&] { c.window->open(program); });
        EXPECT_TRUE(closed_by_esc) << c.window->form << " with the focus on " << focus_at_esc;
        EXPECT_EQ(program.prefix.read_windows_file("RACEFEED.INI"), before) << c.window->form;
    }

    QtProgram program;
    press(Qt::Key_Escape); // the main window has no cancel button
    EXPECT_NE(program.main_window->form(), nullptr);
    EXPECT_TRUE(program.main_window->isVisible());
}

TEST(Keyboard, ReturnPressesTheFocusedButtonOnly) {
    QtProgram program;
    bool open_after_return_on_a_box = false, closed_by_return = false;
    program.while_open(
        "FRM_YOYAKU2",
        [&](FormWindow& window) {
            press(Qt::Key_Space); // ticks the first box, 騎手（現役）
            press(Qt::Key_Return);
            open_after_return_on_a_box = window.form() != nullptr;
            for (int i = 0; i < 4; ++i)
                press(Qt::Key_Tab);
            EXPECT_EQ(focus_name(), "Command1(0)");
            press(Qt::Key_Return);
            closed_by_return = window.form() == nullptr;
        },
        [&] { qt_tests::personnel_dialog.open(program); });
    EXPECT_TRUE(open_after_return_on_a_box);
    EXPECT_TRUE(closed_by_return);
    EXPECT_EQ(program.ini("騎手", "DOWNLOAD"), "1");

    closed_by_return = false;
    program.while_open(
        "FRM_VERSION",
        [&](FormWindow& window) {
            press(Qt::Key_Return);
            closed_by_return = window.form() == nullptr;
        },
        [&] { qt_tests::version_window.open(program); });
    EXPECT_TRUE(closed_by_return);
}

TEST(Keyboard, TheFocusMarkIsARingInTheHighlightColourRoundACaptionlessBoxAndTheFolderList) {
    struct Case {
        const ProgramWindow* window;
        const char* control;
    };
    for (const Case& c :
         {Case{&qt_tests::course_editor, "CHK2_SAP(0)"}, Case{&qt_tests::folder_dialog, "Dir1"}}) {
        QtProgram program;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                auto* control = window.findChild<QWidget*>(QString::fromUtf8(c.control));
                ASSERT_NE(control, nullptr);
                control->setFocus(Qt::TabFocusReason);
                auto* mark = window.findChild<QFocusFrame*>();
                ASSERT_TRUE(mark && mark->widget() == control && mark->isVisible()) << c.control;
                const QImage image = window.grab().toImage();
                const QColor highlight = mark->palette().color(QPalette::Active, QPalette::Highlight);
                const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
                // Just outside each side, half way along it.
                for (const QPoint outside : {QPoint(place.left() - 1, place.center().y()),
                                             QPoint(place.right() + 1, place.center().y()),
                                             QPoint(place.center().x(), place.top() - 1),
                                             QPoint(place.center().x(), place.bottom() + 1)})
                    EXPECT_EQ(image.pixelColor(outside * image.devicePixelRatio()).name().toStdString(),
                              highlight.name().toStdString())
                        << c.control << " at " << outside.x() << "," << outside.y();
            },
            [&] { c.window->open(program); });
    }
}

TEST(Keyboard, TheTitleBoxTakesAClickButNeverScrollsItsTitleAway) {
    QtProgram program;
    int scrollable = 0, scrolled = -1;
    program.while_open(
        "FRM_YOYAKU2",
        [&](FormWindow& window) {
            auto* title = window.findChild<QTextEdit*>("TXT_TITLE");
            ASSERT_NE(title, nullptr);
            QTest::mouseClick(title->viewport(), Qt::LeftButton);
            EXPECT_EQ(focus_name(), "TXT_TITLE");
            scrollable = title->verticalScrollBar()->maximum();
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End})
                press(key);
            scrolled = title->verticalScrollBar()->value();
        },
        [&] { qt_tests::personnel_dialog.open(program); });
    EXPECT_GT(scrollable, 0); // its second, empty line does not fit
    EXPECT_EQ(scrolled, 0);
}

TEST(CheckBoxes, AClickAnywhereInTheBoxsRectangleTogglesIt) {
    struct Case {
        const ProgramWindow* window;
        const char* box;
    };
    for (const Case& c :
         {Case{&qt_tests::personnel_dialog, "Check1(0)"}, Case{&qt_tests::course_editor, "CHK2_SAP(0)"}}) {
        QtProgram program;
        std::vector<bool> ticked;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                auto* box = window.findChild<QCheckBox*>(QString::fromUtf8(c.box));
                ASSERT_NE(box, nullptr);
                // Right of the caption, and below the indicator of a box without one.
                for (const QPoint at : {QPoint(box->width() - 2, box->height() / 2),
                                        QPoint(box->width() / 2, box->height() - 2)}) {
                    QTest::mouseClick(box, Qt::LeftButton, {}, at);
                    ticked.push_back(box->isChecked());
                }
            },
            [&] { c.window->open(program); });
        EXPECT_EQ(ticked, (std::vector<bool>{true, false})) << c.box;
    }
}

TEST(ModalWindows, StayWithTheirOwnerMinimisedAndRestoredTogether) {
    QtProgram program;
    FormWindow& main_window = *program.main_window;
    struct Seen {
        bool transient = false, owner_went = false, came_back = false, went_with_owner = false,
             owner_came_back = false;
    } seen;
    program.while_open(
        "FRM_YOYAKU",
        [&](FormWindow& editor) {
            seen.transient = editor.windowHandle()->transientParent() == main_window.windowHandle();
            editor.showMinimized();
            seen.owner_went = main_window.isMinimized();
            main_window.showNormal();
            seen.came_back =
                !editor.isMinimized() && editor.isVisible() && QTest::qWaitForWindowActive(&editor);

            main_window.showMinimized();
            seen.went_with_owner = editor.isMinimized();
            editor.showNormal();
            seen.owner_came_back = !main_window.isMinimized();
        },
        [&] { qt_tests::course_editor.open(program); });
    EXPECT_TRUE(seen.transient);
    EXPECT_TRUE(seen.owner_went);
    EXPECT_TRUE(seen.came_back);
    EXPECT_TRUE(seen.went_with_owner);
    EXPECT_TRUE(seen.owner_came_back);
}

} // namespace
