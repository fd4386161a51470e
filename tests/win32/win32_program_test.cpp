#include "win32_program.h"

#include "support/files.h"
#include "support/windows_programs.h"

#include <gtest/gtest.h>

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
