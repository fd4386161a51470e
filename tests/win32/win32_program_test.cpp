#include "win32_program.h"

#include "platform/encoding.h"
#include "profile/reservation_code.h"
#include "support/files.h"
#include "support/windows_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace win32_tests;
using test_support::read_file;
namespace fs = std::filesystem;

struct Win32ProgramTest : ::testing::Test, Win32Program {
    void SetUp() override { open_main(); }
};

TEST_F(Win32ProgramTest, ClickOnTheDateBoxShowsTheFieldsAndTypedDatesAreWrittenByOk) {
    struct Seen {
        bool hidden_before = false, fields_after = false, label_after = false, clicked = false;
        std::string label;
    } seen;
    while_open(
        "FRM_YOYAKU",
        [&](FormWindow& window) {
            HWND box = driving::control(window, "CHK2_TOK(2)");
            HWND label = driving::control(window, "LBL2_TOK(2)");
            std::vector<HWND> fields;
            for (int i = 0; i < 4; ++i)
                fields.push_back(driving::control(window, ui::array_name("TXT2_TOK", i)));
            seen.hidden_before = !IsWindowVisible(fields[0]) && !IsWindowVisible(label);
            driving::click(box);
            seen.fields_after = std::all_of(fields.begin(), fields.end(), IsWindowVisible);
            seen.label_after = IsWindowVisible(label);
            seen.label = driving::window_text(label);
            const char* typed[] = {"96", "2", "x29", "1"};
            for (std::size_t i = 0; i < 4; ++i) {
                driving::click_at(fields[i], {4, 4});
                driving::type(fields[i], typed[i]);
            }
            driving::click(driving::control(window, "Command1(0)"));
            seen.clicked = true;
        },
        [&] { driving::click(control("CMD_YOYAKU(0)")); });

    ASSERT_TRUE(seen.clicked);
    EXPECT_TRUE(seen.hidden_before);
    EXPECT_TRUE(seen.fields_after);
    EXPECT_TRUE(seen.label_after);
    EXPECT_EQ(seen.label, "日以降");
    EXPECT_EQ(ini("出馬表", "東京"), "00196-02-2901");
    EXPECT_EQ(ini("出馬表", "札幌"), profile::reset_code);
    EXPECT_NE(
        system.read_windows_file("RACEFEED.INI").find(platform::utf8_to_cp932("東京=00196-02-2901\r\n")),
        std::string::npos);
}

TEST_F(Win32ProgramTest, ClickOnABoxAndOkWritesThePersonnelValues) {
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    profile.INI_WRITE("調教師", "DOWNLOAD", "0");
    profile.INI_WRITE("特別登録馬", "DOWNLOAD", "01");
    std::vector<bool> opened;
    while_open(
        "FRM_YOYAKU2",
        [&](FormWindow& window) {
            for (int i = 0; i < 4; ++i)
                opened.push_back(SendMessageW(driving::control(window, ui::array_name("Check1", i)),
                                              BM_GETCHECK, 0, 0) == BST_CHECKED);
            driving::click(driving::control(window, "Check1(2)"));
            driving::click(driving::control(window, "Command1(0)"));
        },
        [&] { driving::click(control("CMD_YOYAKU2")); });

    EXPECT_EQ(opened, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(ini("騎手", "DOWNLOAD"), "1");
    EXPECT_EQ(ini("調教師", "DOWNLOAD"), "0");
    EXPECT_EQ(ini("特別登録馬", "DOWNLOAD"), "11");
    // The list was rebuilt from the profile once the dialog had closed.
    EXPECT_EQ(SendMessageW(control("List1"), LB_GETCOUNT, 0, 0), 3);
}

TEST_F(Win32ProgramTest, DoubleClickInTheFolderListPicksTheFolderASingleClickOnlyHighlights) {
    system.make_folders({"C:\\DL\\競馬表"});
    profile.INI_WRITE("DOWNLOAD", "HYO_PATH", "C:\\DL");
    struct Seen {
        std::string caption, drive, after_single_click, after_double_click;
        bool has_both_subfolders = false, clicked = false;
    } seen;
    while_open(
        "Frm_DOWNLOAD",
        [&](FormWindow& window) {
            HWND label = driving::control(window, "Label1");
            HWND list = driving::control(window, "Dir1");
            seen.caption = driving::window_text(window.handle());
            seen.drive = driving::window_text(driving::control(window, "Drive1"));
            const auto line_of = [&](const wchar_t* text) {
                return static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(text)));
            };
            seen.has_both_subfolders = line_of(L"HYO") >= 0 && line_of(L"競馬表") >= 0;
            // Scrolled into sight first, as a user would.
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(line_of(L"HYO")), 0);
            const POINT hyo = centre_of_line(list, line_of(L"HYO"));
            driving::click_at(list, hyo);
            seen.after_single_click = driving::window_text(label);
            driving::click_at(list, hyo, driving::Clicks::Double);
            seen.after_double_click = driving::window_text(label);
            driving::click(driving::control(window, "Command1(0)"));
            seen.clicked = true;
        },
        [&] { choose_menu_item("HYO"); });

    ASSERT_TRUE(seen.clicked);
    const std::string picked = "C:\\DL\\HYO";
    EXPECT_EQ(seen.caption, "ﾀﾞｳﾝﾛｰﾄﾞ先指定(票数)");
    EXPECT_EQ(seen.drive.substr(0, 2), "c:");
    EXPECT_TRUE(seen.has_both_subfolders);
    EXPECT_EQ(seen.after_single_click, "C:\\DL");
    EXPECT_EQ(seen.after_double_click, picked);
    EXPECT_EQ(ini("DOWNLOAD", "HYO_PATH"), picked);
    EXPECT_EQ(state.CUR_PATH, picked);
}

TEST_F(Win32ProgramTest, ClickOnTheConnectButtonStartsTheTerminal) {
    system.make_folders({"C:\\HTERM"});
    fs::copy_file(test_support::stand_in_terminal(), system.host_path("C:\\HTERM\\HIDETERM.EXE"));
    store.write("Hideterm.INI", "HideTerm", "ExeDir", "C:\\HTERM");
    profile.INI_WRITE("騎手", "DOWNLOAD", "1");
    main->reservation_list().YOYAKU_LIST_REFRESH();

    HWND button = control("Command1");
    EXPECT_EQ(driving::window_text(button), "ＪＲＡ－ＶＡＮへ接続する");
    // A message box would wait for a user: its text is noted and it is answered.
    std::vector<std::string> messages;
    const fs::path log = system.host_path("C:\\HTERM\\started.txt");
    const driving::Scheduled turn = driving::after(0, [&] {
        driving::wait_until(toolkit, [&] { return driving::message_box() || fs::exists(log); });
        if (HWND box = driving::message_box()) {
            messages.push_back(driving::message_box_text(box));
            driving::click(GetDlgItem(box, IDOK));
        }
    });
    driving::click(button);
    // Started, not waited for: the record comes a little later.
    driving::wait_until(
        toolkit, [&] { return fs::exists(log) && read_file(log).find("show") != std::string::npos; }, 10000);
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(read_file(log), "command line C:\\HTERM\\HIDETERM.EXE \"RACEFEED\"\nshow 1\n");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(Win32ProgramEndTest, AMissingPersonnelValueEndsTheProgramAfterItsMessageWithNoDialogShown) {
    Win32Program program;
    program.main.emplace(program.toolkit, program.profile, program.state, program.system.host());
    program.main->load();
    program.profile.INI_WRITE("調教師", "DOWNLOAD", "");
    const std::string before = program.system.read_windows_file("RACEFEED.INI");
    std::string text;
    bool dialog_shown = false;
    const driving::Scheduled turn = driving::after(0, [&] {
        const driving::Scheduled answer = answer_message_box(program.toolkit, [&](HWND box) {
            text = driving::message_box_text(box);
            dialog_shown = driving::shown_window("FRM_YOYAKU2") != nullptr;
        });
        program.main_window = program.toolkit.window(*program.main);
        driving::click(program.control("CMD_YOYAKU2"));
    });
    EXPECT_EQ(program.toolkit.run(*program.main), 1);
    EXPECT_EQ(text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_FALSE(dialog_shown);
    EXPECT_TRUE(program.toolkit.ending());
    EXPECT_FALSE(any_window_visible());
    EXPECT_EQ(program.system.read_windows_file("RACEFEED.INI"), before);
}

} // namespace
