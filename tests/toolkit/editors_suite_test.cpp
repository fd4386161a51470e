#include "toolkit/suite.h"

#include "platform/encoding.h"
#include "platform/ui/drive_list.h"
#include "profile/reservation_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The windows opened from the main window, driven by real clicks and keys: the course editor's
// date box and OK, the personnel dialog's boxes and OK (or the end of the program when a value
// it needs is missing), and the download folder dialog's folder list.
namespace toolkit_tests {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;

template <class D> class Editors : public ::testing::Test {};
TYPED_TEST_SUITE(Editors, ::testing::Types<Driver>);

TYPED_TEST(Editors, ClickOnTheDateBoxShowsTheFieldsAndTypedDatesAreWrittenByOk) {
    TypeParam d;
    d.open_main();
    // A message box would wait for a user: it is noted and answered.
    std::vector<std::string> messages;
    const auto noted = d.note_messages(messages);
    struct Seen {
        bool hidden_before = false, fields_after = false, label_after = false, clicked = false;
        std::string label;
    } seen;
    d.while_open(
        "FRM_YOYAKU",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            std::vector<std::string> fields;
            for (int i = 0; i < 4; ++i)
                fields.push_back(ui::array_name("TXT2_TOK", i));
            seen.hidden_before = !d.visible(form, fields[0]) && !d.visible(form, "LBL2_TOK(2)");
            d.click(form, "CHK2_TOK(2)");
            seen.fields_after = std::all_of(fields.begin(), fields.end(),
                                            [&](const std::string& f) { return d.visible(form, f); });
            seen.label_after = d.visible(form, "LBL2_TOK(2)");
            seen.label = d.text(form, "LBL2_TOK(2)");
            const char* typed[] = {"96", "2", "x29", "1"};
            for (std::size_t i = 0; i < 4; ++i) {
                d.click(form, fields[i]);
                d.type(form, fields[i], typed[i]);
            }
            d.click(form, "Command1(0)");
            seen.clicked = true;
        },
        [&] { course_editor.open(d); });

    ASSERT_TRUE(seen.clicked);
    EXPECT_TRUE(seen.hidden_before);
    EXPECT_TRUE(seen.fields_after);
    EXPECT_TRUE(seen.label_after);
    EXPECT_EQ(seen.label, "日以降");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(d.ini("出馬表", "東京"), "00196-02-2901");
    EXPECT_EQ(d.ini("出馬表", "札幌"), profile::reset_code);
    EXPECT_NE(d.read_windows_file("RACEFEED.INI").find(platform::utf8_to_cp932("東京=00196-02-2901\r\n")),
              std::string::npos);
}

// The user ticks 最新 in every row of the course editor, clicking each box, and presses OK: one
// action of eleven writes, whatever becomes of it. `look`, when given, sees the message box the OK
// shows, which is answered.
template <class D> void tick_every_course_and_ok(D& d, std::function<void(const Message&)> look = {}) {
    d.while_open(
        "FRM_YOYAKU",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            for (const auto& course : profile::courses)
                d.click(form, "CHK2_" + std::string(course.suffix) + "(0)");
            if (!look) {
                d.click(form, "Command1(0)");
                return;
            }
            const auto answer = d.answer_message_box(look);
            d.click(form, "Command1(0)");
        },
        [&] { course_editor.open(d); });
}

// The file holds exactly what the eleven writes leave when made one by one.
TYPED_TEST(Editors, OkThatChangesEveryCourseLeavesTheBytesOfItsWritesOneByOne) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    d.write_windows_file("COPY.INI", d.read_windows_file("RACEFEED.INI"));
    for (const auto& course : profile::courses)
        EXPECT_TRUE(d.store.write("COPY.INI", "出馬表", course.label, "10000-00-0000"));
    tick_every_course_and_ok(d);
    EXPECT_EQ(d.read_windows_file("RACEFEED.INI"), d.read_windows_file("COPY.INI"));
    EXPECT_EQ(d.lines(main, "List1").size(), profile::courses.size());
    EXPECT_FALSE(d.window_shown("FRM_YOYAKU"));
}

// On a profile the store refuses, the OK of eleven writes is one message box; the editor is gone
// and the list shows what the file holds. The connect-only box goes back to the file's switch.
TYPED_TEST(Editors, ARefusedActionIsOneMessageAndTheWindowShowsTheFile) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    d.profile.INI_WRITE("出馬表", "東京", "10000-00-0000");
    app::FRM_MAIN& window = *d.main;
    window.reservation_list().YOYAKU_LIST_REFRESH();
    const std::string before = d.read_windows_file("RACEFEED.INI");
    const fs::path file = d.system.windows_directory() / "RACEFEED.INI";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<Message> boxes;
    {
        // Any box after the first is noted (and answered) too.
        std::vector<std::string> others;
        std::optional<decltype(d.note_messages(others))> noted;
        tick_every_course_and_ok(d, [&](const Message& box) {
            boxes.push_back(box);
            noted.emplace(d.note_messages(others));
        });
        for (const std::string& text : others)
            boxes.push_back({.text = text});
    }
    std::vector<std::string> more;
    {
        const auto noted = d.note_messages(more);
        d.click(main, "Check2");
    }
    const bool connect_only = d.checked(main, "Check2");
    const bool reservations_enabled = d.enabled(main, "CMD_YOYAKU(0)");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with("RACEFEED.INIに書き込めなかったため、変更は保存されていません。" +
                                          std::string(TypeParam::line_break) + "ファイル: "))
        << boxes[0].text;
    EXPECT_EQ(boxes[0].title, "RACEFEED");
    EXPECT_TRUE(boxes[0].warning);
    EXPECT_TRUE(boxes[0].only_ok);
    EXPECT_FALSE(d.window_shown("FRM_YOYAKU"));
    EXPECT_EQ(d.lines(main, "List1"), std::vector<std::string>{"出馬表　　　　  東京  最新"});
    EXPECT_EQ(more.size(), 1u);
    EXPECT_FALSE(connect_only);
    EXPECT_TRUE(reservations_enabled);
    EXPECT_EQ(d.read_windows_file("RACEFEED.INI"), before);
}

TYPED_TEST(Editors, ClickOnABoxAndOkWritesThePersonnelValues) {
    TypeParam d;
    const ui::Form& main = d.open_main();
    d.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    d.profile.INI_WRITE("調教師", "DOWNLOAD", "0");
    d.profile.INI_WRITE("特別登録馬", "DOWNLOAD", "01");
    std::vector<std::string> messages;
    const auto noted = d.note_messages(messages);
    std::vector<bool> opened;
    bool clicked = false;
    d.while_open(
        "FRM_YOYAKU2",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            for (int i = 0; i < 4; ++i)
                opened.push_back(d.checked(form, ui::array_name("Check1", i)));
            d.click(form, "Check1(2)");
            d.click(form, "Command1(0)");
            clicked = true;
        },
        [&] { personnel_dialog.open(d); });

    ASSERT_TRUE(clicked);
    EXPECT_EQ(opened, (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(d.ini("騎手", "DOWNLOAD"), "1");
    EXPECT_EQ(d.ini("調教師", "DOWNLOAD"), "0");
    EXPECT_EQ(d.ini("特別登録馬", "DOWNLOAD"), "11");
    // The list was rebuilt from the profile once the dialog had closed.
    EXPECT_EQ(d.lines(main, "List1").size(), 3u);
}

TYPED_TEST(Editors, AMissingPersonnelValueEndsTheProgramAfterItsMessageWithNoDialogShown) {
    TypeParam d;
    ui::Form& main = d.make_main();
    main.load();
    d.profile.INI_WRITE("調教師", "DOWNLOAD", "");
    const std::string before = d.read_windows_file("RACEFEED.INI");
    std::string text;
    bool dialog_shown = false;
    const auto turn = d.later([&] {
        ASSERT_TRUE(d.wait_until_active(main));
        const auto answer = d.answer_message_box([&](const Message& box) {
            text = box.text;
            dialog_shown = d.window_shown("FRM_YOYAKU2");
        });
        d.click(main, "CMD_YOYAKU2");
    });
    EXPECT_EQ(d.run(main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_FALSE(dialog_shown);
    EXPECT_TRUE(d.ending());
    EXPECT_FALSE(d.any_window_visible());
    EXPECT_EQ(d.read_windows_file("RACEFEED.INI"), before);
}

TYPED_TEST(Editors, DoubleClickInTheFolderListPicksTheFolderASingleClickOnlyHighlights) {
    TypeParam d;
    d.make_folder("C:\\DL\\競馬表");
    d.open_main();
    d.profile.INI_WRITE("DOWNLOAD", "HYO_PATH", "C:\\DL");
    struct Seen {
        std::string caption, drive, drive_item, after_single_click, after_double_click;
        std::vector<std::string> lines;
        bool clicked = false;
    } seen;
    d.while_open(
        "Frm_DOWNLOAD",
        [&](auto& window) {
            const ui::Form& form = *window.form();
            seen.caption = d.caption(form);
            seen.drive = d.text(form, "Drive1");
            if (const auto* drives = dynamic_cast<const ui::DriveList*>(form.find_control("Drive1"));
                drives && drives->list_index() >= 0)
                seen.drive_item = drives->items()[static_cast<std::size_t>(drives->list_index())];
            seen.lines = d.lines(form, "Dir1");
            const auto hyo = std::find(seen.lines.begin(), seen.lines.end(), "HYO");
            if (hyo == seen.lines.end())
                return;
            const int line = static_cast<int>(hyo - seen.lines.begin());
            d.click_line(form, "Dir1", line);
            seen.after_single_click = d.text(form, "Label1");
            d.click_line(form, "Dir1", line, Clicks::Double);
            seen.after_double_click = d.text(form, "Label1");
            d.click(form, "Command1(0)");
            seen.clicked = true;
        },
        [&] { folder_dialog.open(d); });

    ASSERT_TRUE(seen.clicked);
    const std::string picked = "C:\\DL\\HYO";
    EXPECT_EQ(seen.caption, "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)");
    EXPECT_EQ(seen.drive.substr(0, 2), "c:");
    EXPECT_EQ(seen.drive, seen.drive_item);
    // c:\, DL, then its two folders.
    ASSERT_EQ(seen.lines.size(), 4u);
    EXPECT_EQ(seen.lines[0].substr(0, 2), "c:");
    EXPECT_EQ(seen.lines[1], "DL");
    EXPECT_NE(std::find(seen.lines.begin(), seen.lines.end(), "競馬表"), seen.lines.end());
    EXPECT_EQ(seen.after_single_click, "C:\\DL");
    EXPECT_EQ(seen.after_double_click, picked);
    EXPECT_EQ(d.ini("DOWNLOAD", "HYO_PATH"), picked);
    EXPECT_EQ(d.state.CUR_PATH, picked);
}

} // namespace
} // namespace toolkit_tests
