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
    // Scheduled before the click, because a message box runs its own loop inside the click and
    // would hold up everything after it until answered.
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
    // The wait also looked for "show", from the record's last line, since the file can exist
    // before its text does.
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(read_file(log), "command line C:\\HTERM\\HIDETERM.EXE \"RACEFEED\"\nshow 1\n");
    // The streamed front() is evaluated only when the expectation fails, so never on an empty
    // vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
