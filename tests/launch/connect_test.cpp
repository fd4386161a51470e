#include "app/frm_main.h"
#include "launch/connect.h"
#include "support/child_processes.h"
#include "support/headless_app.h"
#include "support/scoped_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::no_child_left;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::HeadlessApp;
using test_support::ScopedEnvironment;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::StartsWith;

constexpr fs::perms executable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms not_executable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

enum class Program {
    StandIn,        // a script the host runs itself
    WindowsProgram, // a file the host cannot execute: it takes wine to run it
};

// What the user has done before pressing the connect button.
enum class Request {
    Reservation, // a reservation in the list, the connect-only box unticked
    ConnectOnly, // an empty list, the connect-only box ticked
    Nothing,     // an empty list, the connect-only box unticked
};

// The main window over a temporary prefix, with PATH holding only a folder of the test's own
// and a WINEPREFIX the started program must not see. Stand-ins append one line per argument and
// one with their WINEPREFIX to a record, so two runs would show as two sets of lines.
class Connection {
public:
    Connection() {
        fs::create_directories(m_bin);
        app.install_terminal_profile();
        main.load();
        app.toolkit.show(main);
    }

    // Hideterm.INI as the click will find it; std::nullopt removes it.
    void terminal_profile(const std::optional<std::string>& text) const {
        if (text)
            app.write_ini("Hideterm.INI", *text);
        else
            fs::remove(app.prefix.windows_directory() / "Hideterm.INI");
    }
    void terminal_folder(const std::string& exe_dir) const {
        terminal_profile("[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=" + exe_dir + "\r\n");
    }

    void add_terminal(const fs::path& below_drive_c, Program kind) const {
        if (kind == Program::StandIn)
            write_program(app.prefix.drive_c() / below_drive_c, recording_script(), executable);
        else
            write_program(app.prefix.drive_c() / below_drive_c, "MZ\x90", not_executable);
    }
    void add_wine() const { write_program(m_bin / "wine", recording_script(), executable); }

    void press_connect(Request request) {
        if (request == Request::Reservation) {
            app.profile.INI_WRITE("騎手", "DOWNLOAD", "1");
            main.reservation_list().YOYAKU_LIST_REFRESH();
            EXPECT_EQ(main.List1.list_count(), 1);
        } else {
            EXPECT_EQ(main.List1.list_count(), 0);
        }
        if (request == Request::ConnectOnly)
            main.Check2.click();
        main.Command1.click();
    }

    // Everything every started program recorded, once all of them have finished.
    std::vector<std::string> recorded() const {
        if (!no_child_left())
            return {"(a started program did not finish)"};
        std::istringstream text(fs::exists(m_record) ? test_support::read_file(m_record) : "");
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> one_run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> lines;
        for (const std::string& argument : arguments)
            lines.push_back("argument " + argument);
        lines.push_back("WINEPREFIX " + app.prefix.path().string());
        return lines;
    }

    HeadlessApp app;
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.wine};

private:
    std::string recording_script() const {
        return "#!/bin/sh\n{ for argument in \"$@\"; do printf 'argument %s\\n' \"$argument\"; done\n"
               "  printf 'WINEPREFIX %s\\n' \"$WINEPREFIX\"; } >> '" +
               m_record.string() + "'\n";
    }
    static void write_program(const fs::path& path, std::string_view bytes, fs::perms mode) {
        fs::create_directories(path.parent_path());
        test_support::write_file(path, bytes);
        fs::permissions(path, mode);
    }

    fs::path m_record = app.prefix.path() / "record.txt";
    fs::path m_bin = app.prefix.path() / "bin";
    ScopedEnvironment m_path{"PATH", m_bin.string()};
    ScopedEnvironment m_wineprefix{"WINEPREFIX", "/some/other/prefix"};
    ScopedEnvironment m_wine{"WINE", std::nullopt};
};

TEST(TerminalCommandLineTest, IsTheFolderThenTheProgramAndTheQuotedName) {
    struct Case {
        const char* dir;
        const char* command_line;
    };
    const Case cases[] = {
        {R"(C:\HTERM)", R"(C:\HTERM\HIDETERM.EXE "RACEFEED")"},
        {"", R"(\HIDETERM.EXE "RACEFEED")"},
        {R"(C:\HTERM\)", R"(C:\HTERM\\HIDETERM.EXE "RACEFEED")"},
        {R"(C:\Program Files\HTERM)", R"(C:\Program Files\HTERM\HIDETERM.EXE "RACEFEED")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launch::terminal_command_line(c.dir), c.command_line) << '"' << c.dir << '"';
}

TEST(ConnectTest, ConnectButtonStartsTheTerminalWithTheArgumentRacefeed) {
    struct Case {
        const char* name;
        Request request;
        const char* exe_dir;
        const char* on_disk;
        Program program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"a reservation in the list",
         Request::Reservation,
         R"(C:\HTERM)",
         "HTERM/HIDETERM.EXE",
         Program::StandIn,
         {"RACEFEED"}},
        {"connect only, empty list",
         Request::ConnectOnly,
         R"(C:\HTERM)",
         "HTERM/HIDETERM.EXE",
         Program::StandIn,
         {"RACEFEED"}},
        {"folder ending in a backslash",
         Request::Reservation,
         R"(C:\HTERM\)",
         "HTERM/HIDETERM.EXE",
         Program::StandIn,
         {"RACEFEED"}},
        {"other case on disk",
         Request::Reservation,
         R"(C:\HTERM)",
         "HTerm/HideTerm.exe",
         Program::StandIn,
         {"RACEFEED"}},
        {"blanks in the folder",
         Request::Reservation,
         R"(C:\Program Files\HTERM)",
         "Program Files/HTERM/HIDETERM.EXE",
         Program::StandIn,
         {"RACEFEED"}},
        {"Japanese folder",
         Request::ConnectOnly,
         R"(C:\秀Term)",
         "秀Term/HIDETERM.EXE",
         Program::StandIn,
         {"RACEFEED"}},
        {"Windows program, through wine",
         Request::Reservation,
         R"(C:\HTERM\)",
         "HTERM/HIDETERM.EXE",
         Program::WindowsProgram,
         {R"(C:\HTERM\HIDETERM.EXE)", "RACEFEED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.add_wine();
        connection.terminal_folder(c.exe_dir);
        connection.add_terminal(c.on_disk, c.program);
        connection.press_connect(c.request);
        EXPECT_EQ(connection.recorded(), connection.one_run(c.arguments));
        EXPECT_TRUE(connection.app.toolkit.messages().empty());
    }
}

TEST(ConnectTest, ConnectButtonThatStartsNothingSaysWhy) {
    struct Case {
        const char* name;
        Request request;
        std::optional<std::string> hideterm_ini;
        Program program;
        Matcher<std::string> message;
    };
    const std::string terminal_profile = "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n";
    const Case cases[] = {
        {"nothing reserved", Request::Nothing, terminal_profile, Program::StandIn,
         "何もダウンロード予約されていません"},
        {"Hideterm.INI missing", Request::Reservation, std::nullopt, Program::StandIn,
         "秀Termが存在しません"},
        {"no ExeDir", Request::ConnectOnly, "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n", Program::StandIn,
         "秀Termが存在しません"},
        {"no terminal in the folder", Request::Reservation, "[HideTerm]\r\nExeDir=C:\\NOWHERE\r\n",
         Program::StandIn, "秀Termが存在しません"},
        // The terminal is there, but nothing on this machine can run it.
        {"no wine on PATH", Request::Reservation, terminal_profile, Program::WindowsProgram,
         AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"), HasSubstr("wine が見つかりません"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.add_terminal("HTERM/HIDETERM.EXE", c.program);
        connection.terminal_profile(c.hideterm_ini);
        connection.press_connect(c.request);
        EXPECT_TRUE(connection.recorded().empty());
        const auto& messages = connection.app.toolkit.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "RACEFEED");
    }
}

} // namespace
