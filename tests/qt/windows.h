#pragma once

#include "qt_program.h"

#include <QAction>
#include <QPushButton>

#include <functional>

namespace qt_tests {

// A window of the program and how a user opens it from the main window (which waits in the
// handler until it closes).
struct ProgramWindow {
    const char* form;
    std::function<void(QtProgram&)> open;
};

inline void click_button(QtProgram& program, const char* name) {
    auto* button = program.main_window->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void choose_menu_item(QtProgram& program, const char* name) {
    auto* action = program.main_window->findChild<QAction*>(QString::fromUtf8(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

inline const ProgramWindow version_window{"FRM_VERSION", [](QtProgram& p) { choose_menu_item(p, "VER"); }};
inline const ProgramWindow course_editor{"FRM_YOYAKU",
                                         [](QtProgram& p) { click_button(p, "CMD_YOYAKU(0)"); }};
inline const ProgramWindow personnel_dialog{"FRM_YOYAKU2",
                                            [](QtProgram& p) { click_button(p, "CMD_YOYAKU2"); }};
inline const ProgramWindow folder_dialog{"Frm_DOWNLOAD", [](QtProgram& p) { choose_menu_item(p, "HYO"); }};

} // namespace qt_tests
