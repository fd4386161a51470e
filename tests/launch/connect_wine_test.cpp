#include "launch/connect.h"
#include "platform/encoding.h"
#include "platform/ui/headless.h"
#include "platform/wine/wine_host.h"
#include "program/program.h"
#include "support/child_processes.h"
#include "support/scoped_environment.h"
#include "support/temp_prefix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The connect command under the real Wine, on the prefix the test run made (wine_prefix.sh),
// with a stand-in terminal built for Windows that records the command line it received.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ScopedEnvironment;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;

const fs::path test_folder = RACEFEED_TEST_WINE_FOLDER;
const fs::path prefix = test_folder / "prefix";
const fs::path starter = RACEFEED_STARTER;
const fs::path recorder = COMMAND_LINE_RECORDER;
const fs::path recorder_32 = COMMAND_LINE_RECORDER_32;
const fs::path missing_dll_recorder = MISSING_DLL_RECORDER;
// Wine's 64-bit loader (empty where `wine` is the only one), which runs the 64-bit stand-in
// itself. Where Wine's 32-bit half is installed, `wine` is the 32-bit loader: it runs the
// terminal, a 32-bit program, itself, but hands a 64-bit program to Wine's start.exe, which
// starts it shown normally.
const std::string wine64 = RACEFEED_TEST_WINE64;

constexpr int sw_shownormal = 1;

// One connect over the shared prefix: the profiles in a folder of its own (so tests may run side
// by side), the terminal where its ExeDir says, Wine kept quiet and away from the user's home.
class WineConnection {
public:
    WineConnection(const std::string& exe_dir, const std::optional<fs::path>& starter_file,
                   std::optional<std::string> wine = std::nullopt)
        : m_wine("WINE", std::move(wine)), m_host(prefix, starter_file) {
        m_profiles.write_windows_file("Hideterm.INI",
                                      platform::utf8_to_cp932("[HideTerm]\r\nExeDir=" + exe_dir + "\r\n"));
    }

    // The terminal's folder below drive_c, with a recorder as HIDETERM.EXE.
    fs::path add_terminal(const fs::path& below_drive_c, const fs::path& program = recorder) const {
        const fs::path folder = prefix / "drive_c" / below_drive_c;
        fs::create_directories(folder);
        fs::remove(folder / "record.txt");
        fs::copy_file(program, folder / "HIDETERM.EXE", fs::copy_options::overwrite_existing);
        return folder;
    }

    void connect() {
        launch::connect_to_service(m_toolkit, m_program.profile, m_host, 0, launch::ConnectMode::ConnectOnly);
    }

    std::vector<std::string> messages() const { return m_toolkit.message_texts(); }

private:
    ScopedEnvironment m_wine;
    ScopedEnvironment m_home{"HOME", (test_folder / "home").string()};
    ScopedEnvironment m_debug{"WINEDEBUG", "-all"};
    ScopedEnvironment m_overrides{"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"};
    ScopedEnvironment m_display{"DISPLAY", std::nullopt};
    ScopedEnvironment m_wayland{"WAYLAND_DISPLAY", std::nullopt};
    test_support::TempPrefix m_profiles;
    const platform::wine::WineHost m_profiles_host{m_profiles.path()};
    platform::ui::HeadlessToolkit m_toolkit;
    program::Program m_program{m_profiles_host, m_toolkit};
    platform::wine::WineHost m_host;
};

// The recorder's lines (command line, show state) once it has written them; the bound only
// keeps a start that never happens from hanging the test.
std::vector<std::string> record_in(const fs::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(folder / "record.txt")) {
        if (std::chrono::steady_clock::now() > deadline)
            return {"(the stand-in terminal did not run)"};
        std::this_thread::sleep_for(20ms);
    }
    return test_support::lines_of(folder / "record.txt");
}

TEST(ConnectUnderWineTest, TheTerminalReceivesTheCommandLineAsBuilt) {
    struct Case {
        const char* name;
        std::optional<fs::path> starter_file;
        const char* exe_dir;
        const char* on_disk;
        const char* received;
        int show;
        std::optional<std::string> wine = std::nullopt; // the wine program, when not the one on PATH
    };
    const Case cases[] = {
        {"as built", starter, R"(C:\HTERM)", "HTERM", R"(C:\HTERM\HIDETERM.EXE "RACEFEED")", sw_shownormal},
        {"folder ending in a backslash", starter, R"(C:\HTERM2\)", "HTERM2",
         R"(C:\HTERM2\\HIDETERM.EXE "RACEFEED")", sw_shownormal},
        {"other case on disk", starter, R"(C:\HTERM3)", "hterm3", R"(C:\HTERM3\HIDETERM.EXE "RACEFEED")",
         sw_shownormal},
        // 表 is 95 5C in code page 932: its second byte is no path separator.
        {"Japanese folder", starter, R"(C:\秀Term\表)", "秀Term/表",
         R"(C:\秀Term\表\HIDETERM.EXE "RACEFEED")", sw_shownormal},
        // Named as the program, the path is not searched for, and Wine leaves the line as it is.
        {"blanks in the folder, unquoted", starter, R"(C:\Program Files\HTERM)", "Program Files/HTERM",
         R"(C:\Program Files\HTERM\HIDETERM.EXE "RACEFEED")", sw_shownormal},
        // Without the starter, wine rebuilds the line from the arguments (quotes round the
        // program, none round RACEFEED) and shows the window its default way, when it runs the
        // program itself.
        {"no starter installed", std::nullopt, R"(C:\HTERM4)", "HTERM4",
         R"("C:\HTERM4\HIDETERM.EXE" RACEFEED)", -1, wine64.empty() ? std::nullopt : std::optional(wine64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WineConnection connection(c.exe_dir, c.starter_file, c.wine);
        const fs::path folder = connection.add_terminal(c.on_disk);
        connection.connect();
        EXPECT_THAT(connection.messages(), ::testing::IsEmpty());
        EXPECT_EQ(record_in(folder), (std::vector<std::string>{c.received, std::to_string(c.show)}));
        EXPECT_TRUE(test_support::no_child_left());
    }
}

// Windows tries the program of an unquoted line blank by blank, so C:\Rf.exe would start for
// C:\Rf Term\HIDETERM.EXE "RACEFEED": only the terminal starts, or nothing.
TEST(ConnectUnderWineTest, NoOtherProgramStartsInPlaceOfTheTerminal) {
    struct Case {
        const char* name;
        std::optional<fs::path> starter_file;
        bool terminal_there;
        const char* received; // the command line, when the terminal is there
    };
    const Case cases[] = {
        {"through the starter", starter, true, R"(C:\Rf Term\HIDETERM.EXE "RACEFEED")"},
        {"through the starter, no terminal", starter, false, nullptr},
        // Wine rebuilds the line from the arguments (see above).
        {"no starter installed", std::nullopt, true, R"("C:\Rf Term\HIDETERM.EXE" RACEFEED)"},
        {"no starter, no terminal", std::nullopt, false, nullptr},
    };
    const fs::path planted = prefix / "drive_c" / "Rf.exe";
    const fs::path planted_record = prefix / "drive_c" / "record.txt";
    fs::copy_file(recorder, planted, fs::copy_options::overwrite_existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(planted_record);
        fs::remove_all(prefix / "drive_c" / "Rf Term");
        fs::create_directories(prefix / "drive_c" / "Rf Term");
        WineConnection connection(R"(C:\Rf Term)", c.starter_file);
        if (c.terminal_there) {
            const fs::path folder = connection.add_terminal("Rf Term");
            connection.connect();
            EXPECT_THAT(connection.messages(), ::testing::IsEmpty());
            EXPECT_EQ(record_in(folder).front(), c.received);
        } else {
            connection.connect();
            EXPECT_THAT(connection.messages(), ::testing::ElementsAre("秀Termが存在しません"));
        }
        EXPECT_TRUE(test_support::no_child_left());
        EXPECT_FALSE(fs::exists(planted_record)) << "C:\\Rf.exe started";
    }
    fs::remove(planted);
    fs::remove(planted_record);
    fs::remove_all(prefix / "drive_c" / "Rf Term");
}

TEST(ConnectUnderWineTest, AStartThatFailsSaysWhy) {
    struct Case {
        const char* name;
        const char* exe_dir;
        const char* no_program_in; // a folder below drive_c whose HIDETERM.EXE holds text
        fs::path starter_file;
        Matcher<std::string> message;
    };
    const fs::path not_a_program = test_folder / "not-a-program.exe";
    const Case cases[] = {
        {"no terminal in the folder", R"(C:\NOWHERE)", nullptr, starter, "秀Termが存在しません"},
        {"a folder of that name", R"(C:\FOLDER)", nullptr, starter, "秀Termが存在しません"},
        {"no program in the file", R"(C:\BROKEN)", "BROKEN", starter,
         AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"), EndsWith("（エラー番号 193）"),
               Not(HasSubstr("%1")))},
        {"a starter Wine cannot run", R"(C:\HTERM5)", nullptr, not_a_program,
         StartsWith(
             "HIDETERM.EXE を起動できませんでした。wine が racefeed-start.exe を実行できませんでした")},
    };
    test_support::write_file(not_a_program, "text");
    fs::create_directories(prefix / "drive_c" / "FOLDER" / "HIDETERM.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WineConnection connection(c.exe_dir, c.starter_file);
        if (c.no_program_in) {
            fs::create_directories(prefix / "drive_c" / c.no_program_in);
            test_support::write_file(prefix / "drive_c" / c.no_program_in / "HIDETERM.EXE", "not a program");
        }
        connection.connect();
        EXPECT_THAT(connection.messages(), ::testing::ElementsAre(c.message));
        EXPECT_TRUE(test_support::no_child_left());
    }
}

// The terminal as it is, a 32-bit program, runs under the Wine the test command installs (with
// its 32-bit side); one that Windows cannot load ends at once, and that is a failure, told in
// Windows' words with the loader's status.
TEST(ConnectUnderWineTest, A32BitTerminalStartsAndOneWindowsCannotLoadIsAFailure) {
    {
        SCOPED_TRACE("32-bit terminal");
        WineConnection connection(R"(C:\HTERM32)", starter);
        const fs::path folder = connection.add_terminal("HTERM32", recorder_32);
        connection.connect();
        EXPECT_THAT(connection.messages(), ::testing::IsEmpty());
        EXPECT_EQ(record_in(folder), (std::vector<std::string>{R"(C:\HTERM32\HIDETERM.EXE "RACEFEED")",
                                                               std::to_string(sw_shownormal)}));
        EXPECT_TRUE(test_support::no_child_left());
    }
    {
        SCOPED_TRACE("a DLL missing");
        WineConnection connection(R"(C:\HTERMDLL)", starter);
        const fs::path folder = connection.add_terminal("HTERMDLL", missing_dll_recorder);
        connection.connect();
        EXPECT_THAT(connection.messages(), ::testing::ElementsAre(AllOf(
                                               StartsWith("HIDETERM.EXE を起動できませんでした。"),
                                               EndsWith("（終了コード 0xC0000135）"), Not(HasSubstr("%1")))));
        EXPECT_FALSE(fs::exists(folder / "record.txt"));
        EXPECT_TRUE(test_support::no_child_left());
    }
}

} // namespace
