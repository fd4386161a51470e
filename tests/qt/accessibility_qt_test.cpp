/*
 * Checks what assistive software is told about the program's windows: the name, role and place in
 * the accessibility tree of their controls. Each test builds a table from control name to the text
 * expected to be read, then one shared check walks the live form and compares. The match runs both
 * ways, so a control without an entry fails and so does an entry without a control. Dialogs are
 * checked in callbacks while they are open, the main window directly.
 */
#include "qt_program.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::qt::FormWindow;
using qt_tests::QtProgram;
namespace ui = platform::ui;

using Names = std::map<std::string, std::string>; // control name -> accessible name

// Both list kinds share List, while DriveList counts as a combo box. The switch has no default, so
// a compiler can warn about a kind added later; until that kind has a case it ends at NoRole and
// fails against any real role.
QAccessible::Role expected_role(ui::ControlKind kind) {
    switch (kind) {
    case ui::ControlKind::Button:
        return QAccessible::PushButton;
    case ui::ControlKind::CheckBox:
        return QAccessible::CheckBox;
    case ui::ControlKind::TextBox:
        return QAccessible::EditableText;
    case ui::ControlKind::Label:
        return QAccessible::StaticText;
    case ui::ControlKind::Frame:
        return QAccessible::Grouping;
    case ui::ControlKind::ListBox:
    case ui::ControlKind::FolderList:
        return QAccessible::List;
    case ui::ControlKind::DriveList:
        return QAccessible::ComboBox;
    case ui::ControlKind::Image:
        return QAccessible::Graphic;
    }
    return QAccessible::NoRole;
}

std::string name_of(QAccessibleInterface& interface) {
    return interface.text(QAccessible::Name).toStdString();
}

// Every control of the window has exactly the expected name, the role of its kind, and is
// reached from the window through the accessibility tree; the window has its caption and role.
void expect_accessible(FormWindow& window, QAccessible::Role window_role, const std::string& caption,
                       const Names& names) {
    QAccessibleInterface* window_interface = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(window_interface, nullptr);
    EXPECT_EQ(window_interface->role(), window_role) << caption;
    EXPECT_EQ(name_of(*window_interface), caption);

    // Counts the controls found in the table. With the main window's 14 entries, a control gone
    // from the form leaves this at 13 and fails the last comparison, which the loop alone would
    // not notice.
    std::size_t checked = 0;
    for (ui::Control* control : window.form()->controls()) {
        const std::string& control_name = control->name();
        QAccessibleInterface* interface =
            QAccessible::queryAccessibleInterface(window.view(*control)->widget());
        ASSERT_NE(interface, nullptr) << control_name;
        const auto expected = names.find(control_name);
        if (expected == names.end()) {
            // Non-fatal, so one run reports each unlisted control together with the name it is
            // read by, and the rest are still checked.
            ADD_FAILURE() << caption << ": no expected name for " << control_name << ", read as "
                          << name_of(*interface);
            continue;
        }
        ++checked;
        EXPECT_EQ(name_of(*interface), expected->second) << control_name;
        EXPECT_EQ(interface->role(), expected_role(control->kind())) << control_name;
        // Climbs until an interface stands for this very window or the chain ends in null. A
        // control that answers a direct query could still hang outside the window's tree, out of
        // reach for a reader that starts from the window.
        QAccessibleInterface* above = interface->parent();
        while (above && above->object() != &window)
            above = above->parent();
        EXPECT_NE(above, nullptr) << control_name << " is not in the window's tree";
    }
    EXPECT_EQ(checked, names.size()) << caption << ": names expected for controls the window lacks";
}

TEST(Accessibility, MainWindowIsAFrameAndEveryControlIsReadByWhatItShows) {
    QtProgram program;
    const Names names{
        {"Frame2", "予約設定"},
        {"CMD_YOYAKU(0)", "出馬表"},
        {"CMD_YOYAKU(1)", "成績"},
        {"CMD_YOYAKU(2)", "競走馬"},
        {"CMD_YOYAKU(3)", "票数"},
        {"CMD_YOYAKU(4)", "出馬表概要"},
        {"CMD_YOYAKU(5)", "競走馬＋出馬表"},
        {"CMD_YOYAKU(6)", "成績＋票数"},
        {"CMD_YOYAKU2", "騎手･調教師･特別登録馬"},
        {"Frame3", "予約状況"},
        {"List1", "予約状況"},
        {"Frame1", "接続方法"},
        {"Check2", "ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）"},
        {"Command1", "ＪＲＡ－ＶＡＮへ接続する"},
    };
    expect_accessible(*program.main_window, QAccessible::Window, "RACEFEED", names);
}

TEST(Accessibility, CourseEditorBoxesAndFieldsAreReadByCourseAndColumnOrUnit) {
    struct Course {
        const char* suffix;
        const char* label;
    };
    const Course courses[] = {{"SAP", "札幌"}, {"HAK", "函館"}, {"FUK", "福島"}, {"NII", "新潟"},
                              {"TOK", "東京"}, {"NAK", "中山"}, {"CYU", "中京"}, {"KYO", "京都"},
                              {"HAN", "阪神"}, {"KOK", "小倉"}, {"ALL", "一括"}};
    const std::vector<std::string> columns{"最新", "１前", "日付指定"};
    const std::vector<std::string> units{"年", "月", "日以降", "日分"};
    Names names{{"TXT_TITLE", "出馬表"},   {"Label2(4)", "最新"},   {"Label2(5)", "１前"},
                {"Label2(6)", "日付指定"}, {"Command1(0)", "ＯＫ"}, {"Command1(1)", "キャンセル"}};
    // Each row adds 12 names: the course label, three boxes, four fields and four unit labels.
    // With the six fixed entries, 11 rows make 138. The bound must match the length of courses, as
    // a larger one would read past the array.
    for (int row = 0; row < 11; ++row) {
        const Course& course = courses[row];
        const std::string suffix = course.suffix, label = course.label;
        // Row labels are numbered from 22: row 0 is Label1(22), 札幌, and row 10 is Label1(32), 一括.
        names["Label1(" + std::to_string(22 + row) + ")"] = label;
        for (std::size_t i = 0; i < columns.size(); ++i)
            names["CHK2_" + suffix + "(" + std::to_string(i) + ")"] = label + " " + columns[i];
        for (std::size_t i = 0; i < units.size(); ++i) {
            // A field is read with its course, as in 札幌 年, because the unit alone repeats in every
            // row; the LBL2_ label of the same index is read as the unit only.
            names["TXT2_" + suffix + "(" + std::to_string(i) + ")"] = label + " " + units[i];
            names["LBL2_" + suffix + "(" + std::to_string(i) + ")"] = units[i];
        }
    }
    // Spot checks of the built keys and texts, made before the window opens, so that a slip in the
    // table shows up as such.
    ASSERT_EQ(names.at("CHK2_SAP(1)"), "札幌 １前");
    ASSERT_EQ(names.at("TXT2_ALL(3)"), "一括 日分");

    QtProgram program;
    program.while_open(
        "FRM_YOYAKU",
        [&](FormWindow& window) {
            expect_accessible(window, QAccessible::Dialog, "ダウンロード予約設定", names);
        },
        [&] { toolkit_tests::course_editor.open(program); });
}

TEST(Accessibility, DialogsAreDialogsAndTheirControlsAreReadByWhatTheyShowOrAre) {
    struct Case {
        const toolkit_tests::ProgramWindow* window;
        std::string caption;
        Names names;
    };
    const Case cases[] = {
        {&toolkit_tests::version_window,
         "ﾊﾞｰｼﾞｮﾝ情報",
         {{"Image1", "RACEFEED"},
          {"Label1(0)", "RACEFEED"},
          {"Label1(1)", "for 秀Term95"},
          {"Label1(2)", "Copyright (C) 2026 RACEFEED 開発チーム"},
          {"Label1(3)", "Version 2.00"},
          {"Label1(4)", "ご連絡は配布元の窓口へ"},
          {"Command1", "ＯＫ"}}},
        {&toolkit_tests::personnel_dialog,
         "ダウンロード予約設定",
         {{"TXT_TITLE", "騎手･調教師･特別登録馬"},
          {"Check1(0)", "騎手（現役）"},
          {"Check1(1)", "調教師（現役）"},
          {"Check1(2)", "特別登録馬（レース）"},
          {"Check1(3)", "特別登録馬（競走馬）"},
          {"Command1(0)", "ＯＫ"},
          {"Command1(1)", "キャンセル"}}},
        {&toolkit_tests::folder_dialog,
         "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)",
         {{"Label1", "C:\\DL"},
          {"Dir1", "フォルダ"},
          {"Drive1", "ドライブ"},
          {"Command1(0)", "ＯＫ"},
          {"Command1(1)", "ｷｬﾝｾﾙ"}}},
    };
    for (const auto& c : cases) {
        QtProgram program;
        program.while_open(
            c.window->form,
            [&](FormWindow& window) { expect_accessible(window, QAccessible::Dialog, c.caption, c.names); },
            [&] { c.window->open(program); });
    }
}

} // namespace
