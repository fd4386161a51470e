#include "app/frm_main.h"
#include "folders/frm_download.h"
#include "platform/encoding.h"
#include "platform/ui/console.h"
#include "profile/tables.h"
#include "reservation/frm_yoyaku.h"
#include "reservation/frm_yoyaku2.h"
#include "support/headless_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Every handler that writes is one action of the profile: on a hand-edited file it leaves exactly
// the bytes its writes leave one by one, or, where the store refuses, nothing, told in one message
// after which the windows show what the file holds.
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;
using test_support::HeadlessApp;

struct Write {
    std::string section, key, value;
};

// A profile as a first start leaves it and then a user's editor: LF lines, comments and blank
// lines, names in another case, reservations made, a folder key gone.
std::string hand_edited_profile() {
    HeadlessApp app;
    app.install_terminal_profile("C:\\DL");
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};
    main.load();
    app.profile.INI_WRITE("SAVE", "AUTO", "YES");
    app.profile.INI_WRITE("出馬表", "東京", "10196-08-3103");
    app.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    std::string text = platform::cp932_to_utf8(app.ini_bytes());
    const auto replace = [&](std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace("[DOWNLOAD]\r\n", "; 秀Term と共用\n[download]\n");
    replace("HYO_PATH=C:\\DL\r\n", "");
    replace("[成績]\r\n札幌=", "\r\n[成績]\n 札幌 = ");
    replace("[SAVE]\r\n", "[Save]\n");
    return platform::utf8_to_cp932(text);
}

struct Actions : ::testing::Test {
    HeadlessApp app;
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};
    const std::string before = hand_edited_profile();

    void SetUp() override {
        app.system.write_windows_file("RACEFEED.INI", before);
        main.load();
        app.toolkit.show(main);
    }

    // The file the store's single writes leave of `bytes`, one after the other.
    std::string written_one_by_one(const std::vector<Write>& writes) {
        app.system.write_windows_file("COPY.INI", before);
        for (const Write& write : writes) {
            const platform::FileResult written =
                app.store.write("COPY.INI", write.section, write.key, write.value);
            EXPECT_TRUE(written) << write.key << ": " << written.reason();
        }
        std::string bytes = app.system.read_windows_file("COPY.INI");
        app.system.remove_windows_file("COPY.INI");
        return bytes;
    }

    void make_read_only() const {
        fs::permissions(app.system.windows_directory() / "RACEFEED.INI",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    void TearDown() override {
        fs::permissions(app.system.windows_directory() / "RACEFEED.INI",
                        fs::perms::owner_read | fs::perms::owner_write);
    }

    // The user ticks 最新 in every row of the course editor (unticks it for 東京, which had it)
    // and presses OK: eleven codes change.
    void every_course_changed(reservation::FRM_YOYAKU& editor) {
        for (auto& row : editor.rows)
            row.CHK2[0].click();
        editor.Command1[0].click();
    }
    static std::vector<Write> every_course_written() {
        std::vector<Write> writes;
        for (const auto& course : profile::courses)
            writes.push_back({"出馬表", std::string(course.label),
                              course.label == "東京" ? "00196-08-3103" : "10000-00-0000"});
        return writes;
    }

    struct Road {
        const char* name;
        std::function<void()> act;
        std::vector<Write> writes;
    };
    std::vector<Road> roads() {
        return {
            {"the course editor's OK",
             [&] {
                 app.toolkit.expect_modal<reservation::FRM_YOYAKU>(
                     "FRM_YOYAKU", [&](reservation::FRM_YOYAKU& editor) { every_course_changed(editor); });
                 main.CMD_YOYAKU[0].click();
             },
             every_course_written()},
            {"the personnel dialog's OK",
             [&] {
                 app.toolkit.expect_modal<reservation::FRM_YOYAKU2>("FRM_YOYAKU2",
                                                                    [&](reservation::FRM_YOYAKU2& dialog) {
                                                                        dialog.Check1[0].click();
                                                                        dialog.Check1[3].click();
                                                                        dialog.Command1[0].click();
                                                                    });
                 main.CMD_YOYAKU2.click();
             },
             {{"騎手", "DOWNLOAD", "0"}, {"調教師", "DOWNLOAD", "0"}, {"特別登録馬", "DOWNLOAD", "01"}}},
            {"the folder dialog's OK, for a key the file lacks",
             [&] {
                 app.toolkit.expect_modal<folders::Frm_DOWNLOAD>("Frm_DOWNLOAD",
                                                                 [&](folders::Frm_DOWNLOAD& dialog) {
                                                                     dialog.Dir1.set_path("C:\\");
                                                                     dialog.Command1[0].click();
                                                                 });
                 main.FOLDER_MENU[3].click();
             },
             {{"DOWNLOAD", "HYO_PATH", "C:\\"}}},
            {"the keep-state switch",
             [&] {
                 main.SETTEI.click();
                 main.SAVE.click();
             },
             {{"SAVE", "AUTO", "NO"}}},
            {"the file-name switch",
             [&] {
                 main.SETTEI.click();
                 main.FILE_NAME.click();
             },
             {{"FILE_NAME", "AUTO", "YES"}}},
            {"the connect-only box", [&] { main.Check2.click(); }, {{"JRAVAN_LOGIN", "ONLY", "YES"}}},
        };
    }
};

TEST_F(Actions, EachLeavesTheBytesOfItsWritesOneByOne) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        app.system.write_windows_file("RACEFEED.INI", before);
        const std::string expected = written_one_by_one(road.writes);
        ASSERT_NE(expected, before);
        road.act();
        EXPECT_EQ(app.ini_bytes(), expected);
        EXPECT_TRUE(app.toolkit.messages().empty());
        EXPECT_EQ(app.system.windows_directory_entries(), std::vector<std::string>{"RACEFEED.INI"});
    }
}

// One message for the action however many writes it had, naming the file, the system's reason and
// what the user can do; nothing written; the list and the controls as the file holds them.
TEST_F(Actions, ARefusedOneIsToldOnceAndTheWindowShowsTheFile) {
    const std::vector<std::string> list = main.List1.items();
    ASSERT_FALSE(list.empty());
    make_read_only();
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        const std::size_t messages = app.toolkit.messages().size();
        road.act();
        EXPECT_EQ(app.ini_bytes(), before);
        ASSERT_EQ(app.toolkit.messages().size(), messages + 1);
        const auto& message = app.toolkit.messages().back();
        EXPECT_EQ(message.title, "RACEFEED");
        const std::u8string file = (app.system.windows_directory() / "RACEFEED.INI").u8string();
        const std::string file_text(file.begin(), file.end());
        EXPECT_EQ(message.text,
                  "RACEFEED.INIに書き込めなかったため、変更は保存されていません。\rファイル: " + file_text +
                      "\r理由: " + app.store.write("RACEFEED.INI", "SAVE", "AUTO", "NO").reason() + "\r「" +
                      file_text + "」への書き込み権限が必要です。");
        EXPECT_EQ(main.List1.items(), list);
    }
    // The switches and the box show the file: the menu marks when it opens again, the box at once,
    // with the reservation controls it would have locked.
    main.SETTEI.click();
    EXPECT_TRUE(main.SAVE.checked());
    EXPECT_FALSE(main.FILE_NAME.checked());
    EXPECT_EQ(main.Check2.value(), 0);
    EXPECT_TRUE(main.CMD_YOYAKU[0].enabled());
    EXPECT_TRUE(main.List1.enabled());
    // The folder the dialog did not store is not the current one.
    EXPECT_EQ(app.state.CUR_PATH, "");
}

// Unticking the box when its "NO" is refused shows the file's "YES" again, locked.
TEST_F(Actions, TheConnectOnlyBoxGoesBackToTheFilesSwitchEitherWay) {
    main.Check2.click();
    ASSERT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "YES");
    make_read_only();
    main.Check2.click();
    EXPECT_EQ(app.toolkit.messages().size(), 1u);
    EXPECT_EQ(main.Check2.value(), 1);
    EXPECT_FALSE(main.CMD_YOYAKU2.enabled());
    EXPECT_FALSE(main.Frame2.enabled());
    EXPECT_EQ(app.value("JRAVAN_LOGIN", "ONLY"), "YES");
}

// A command that changes the profile tells a refusal on standard error, in the same words, and
// ends with status 1.
TEST(CommandActions, ARefusedChangeIsToldOnStandardErrorWithStatusOne) {
    test_support::TempSystem system;
    system.write_windows_file("RACEFEED.INI", "[SAVE]\r\nAUTO=NO\r\n");
    const fs::path file = system.windows_directory() / "RACEFEED.INI";
    std::ostringstream errors;
    platform::ui::ConsoleToolkit messages(errors);
    const program::Program program(system.host(), messages);
    const auto reserve = [&] {
        program.profile.INI_WRITE("出馬表", "札幌", "10000-00-0000");
        program.profile.INI_WRITE("出馬表", "函館", "10000-00-0000");
    };
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(program::change_profile(program, reserve), 1);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const std::u8string path = file.u8string();
    EXPECT_THAT(errors.str(), ::testing::StartsWith(
                                  "RACEFEED: RACEFEED.INIに書き込めなかったため、変更は保存されていません。\n"
                                  "ファイル: " +
                                  std::string(path.begin(), path.end()) + "\n理由: "));
    EXPECT_EQ(messages.message_count(), 1);
    EXPECT_EQ(system.read_windows_file("RACEFEED.INI"), "[SAVE]\r\nAUTO=NO\r\n");

    EXPECT_EQ(program::change_profile(program, reserve), 0);
    EXPECT_EQ(program.store.get("RACEFEED.INI", "出馬表", "函館"), "10000-00-0000");
}

} // namespace
