/*
 * Exercises focus, mouse and window-state behaviour on the program's real windows. Each test
 * starts a program, opens a dialog through while_open and acts on it in the callback that receives
 * the window. The first two repeat this for a pair of dialogs with a new program each time; the
 * last works on the main window and the editor it owns together.
 */
#include "qt_program.h"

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
using qt_tests::QtProgram;
using toolkit_tests::ProgramWindow;

TEST(Keyboard, TheFocusMarkIsARingInTheHighlightColourRoundACaptionlessBoxAndTheFolderList) {
    struct Case {
        const ProgramWindow* window;
        const char* control;
    };
    for (const Case& c :
         {Case{&toolkit_tests::course_editor, "CHK2_SAP(0)"}, Case{&toolkit_tests::folder_dialog, "Dir1"}}) {
        QtProgram program;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                auto* control = window.findChild<QWidget*>(QString::fromUtf8(c.control));
                ASSERT_NE(control, nullptr);
                control->setFocus(Qt::TabFocusReason);
                auto* mark = window.findChild<QFocusFrame*>();
                // A fatal assertion inside the lambda leaves only the lambda. The null test comes
                // first, so a missing mark fails here instead of being dereferenced.
                ASSERT_TRUE(mark && mark->widget() == control && mark->isVisible()) << c.control;
                // Grabbing the window, not the control, brings in the mark drawn round it. The
                // image is in device pixels, hence the scaling below: at a ratio of 2, point (9,
                // 20) is read at (18, 40).
                const QImage image = window.grab().toImage();
                const QColor highlight = mark->palette().color(QPalette::Active, QPalette::Highlight);
                // QRect's right() and bottom() are the last pixels inside. For a control at x 10
                // and 20 wide, right() is 29, so the samples are taken at 9 and 30.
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

TEST(CheckBoxes, AClickAnywhereInTheBoxsRectangleTogglesIt) {
    struct Case {
        const ProgramWindow* window;
        const char* box;
    };
    for (const Case& c : {Case{&toolkit_tests::personnel_dialog, "Check1(0)"},
                          Case{&toolkit_tests::course_editor, "CHK2_SAP(0)"}}) {
        QtProgram program;
        // One entry per click. An unticked box hit twice gives true, false; a missed first click
        // would give false, true, a missed second true, true, and a box that was not found leaves
        // this empty.
        std::vector<bool> ticked;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) {
                auto* box = window.findChild<QCheckBox*>(QString::fromUtf8(c.box));
                ASSERT_NE(box, nullptr);
                // Right of the caption, and below the indicator of a box without one.
                for (const QPoint at : {QPoint(box->width() - 2, box->height() / 2),
                                        QPoint(box->width() / 2, box->height() - 2)}) {
                    // A box of 100 by 20 is clicked at (98, 10), then at (50, 18).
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
            // First direction: minimising the editor must take its owner along, and restoring the
            // owner must bring the editor back, active as well as visible.
            editor.showMinimized();
            seen.owner_went = main_window.isMinimized();
            main_window.showNormal();
            seen.came_back =
                !editor.isMinimized() && editor.isVisible() && QTest::qWaitForWindowActive(&editor);

            // Second direction, starting from both windows restored: the owner is minimised and
            // the editor brings it back.
            main_window.showMinimized();
            seen.went_with_owner = editor.isMinimized();
            editor.showNormal();
            seen.owner_came_back = !main_window.isMinimized();
        },
        [&] { toolkit_tests::course_editor.open(program); });
    // Judged after the editor has closed, and non-fatally, so one run shows which of the five
    // steps failed.
    EXPECT_TRUE(seen.transient);
    EXPECT_TRUE(seen.owner_went);
    EXPECT_TRUE(seen.came_back);
    EXPECT_TRUE(seen.went_with_owner);
    EXPECT_TRUE(seen.owner_came_back);
}

} // namespace
