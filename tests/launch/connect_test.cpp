#include "app/frm_main.h"
#include "launch/connect.h"
#include "support/child_processes.h"
#include "support/headless_app.h"
#include "support/program_images.h"
#ifdef _WIN32
#include "support/windows_programs.h"
#else
#include "support/scoped_environment.h"
#include "support/stand_in_scripts.h"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::no_child_left;

namespace fs = std::filesystem;
using test_support::HeadlessApp;
#ifndef _WIN32
using test_support::executable;
using test_support::not_executable;
using test_support::ScopedEnvironment;
using test_support::write_program;
#endif
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;

// What the user has done before pressing the connect button.
enum class Request {
    Reservation, // a reservation in the list, the connect-only box unticked
    ConnectOnly, // an empty list, the connect-only box ticked
    Nothing,     // an empty list, the connect-only box unticked
};

enum class Program {
    StandIn,   // a stand-in terminal that records how it was started
    NoProgram, // "MZ" and no more: the Linux host hands it to wine, Windows cannot run it
#ifdef _WIN32
    MissingDll, // a stand-in that imports from a DLL that is nowhere: Windows cannot load it
#else
    Pe32,     // the headers of a 32-bit Windows program, as the terminal is
    Pe32Plus, // the headers of a 64-bit one
#endif
};

#ifndef _WIN32
// What the stand-in wine's installation holds beside it, as the host finds it.
enum class WineLibraries {
    Both,    // 64-bit and 32-bit Windows libraries
    No32Bit, // only the 64-bit ones: Debian's wine and wine64 without wine32
    Unknown, // no library folder where the host looks
};
// The prefix as Wine left it.
enum class PrefixMade {
    NotYet,         // no system.reg: the first start makes it
    Win64,          // 64-bit, with its 32-bit system folder
    Win64Without32, // 64-bit, made while Wine had no 32-bit side: no syswow64
    Win32,          // 32-bit: system32 holds the 32-bit system
};
#endif

// The main window over a temporary Windows system. On Linux PATH holds only a folder of the
// test's own and WINEPREFIX names a prefix the started program must not see; stand-ins append
// one line per argument and one with their WINEPREFIX to a record. On Windows the stand-in
// records the command line it was handed and how its window is to show. Two runs would show as
// two sets of lines.
class Connection {
public:
    Connection() {
#ifndef _WIN32
        fs::create_directories(m_bin);
#endif
        app.install_terminal_profile();
        main.load();
        app.toolkit.show(main);
    }

    // Hideterm.INI as the click will find it; std::nullopt removes it.
    void terminal_profile(const std::optional<std::string>& text) const {
        if (text)
            app.write_ini("Hideterm.INI", *text);
        else
            app.system.remove_windows_file("Hideterm.INI");
    }
    void terminal_folder(const std::string& exe_dir) const {
        terminal_profile("[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=" + exe_dir + "\r\n");
    }

    // The terminal at a full Windows path.
    void add_terminal(const std::string& windows_path, Program kind) {
        const fs::path path = app.system.host_path(windows_path);
        fs::create_directories(path.parent_path());
#ifdef _WIN32
        if (kind == Program::StandIn)
            fs::copy_file(test_support::stand_in_terminal(), path);
        else if (kind == Program::MissingDll)
            fs::copy_file(test_support::stand_in_terminal_missing_dll(), path);
        else
            test_support::write_file(path, "MZ\x90");
        m_record = path.parent_path() / "started.txt";
#else
        if (kind == Program::StandIn)
            write_program(path, recording_script(), executable);
        else if (kind == Program::NoProgram)
            write_program(path, "MZ\x90", not_executable);
        else
            write_program(path,
                          test_support::program_image(
                              {.bits = kind == Program::Pe32 ? test_support::ProgramImageSpec::Bits::Bits32
                                                             : test_support::ProgramImageSpec::Bits::Bits64}),
                          not_executable);
#endif
    }

    // Another program where a search for the program of an unquoted line would come first: it
    // records "planted" among the terminal's lines when it runs.
    void add_planted(const std::string& windows_path) const {
        const fs::path path = app.system.host_path(windows_path);
#ifdef _WIN32
        // The stand-in records beside itself; what it records there is its own.
        fs::copy_file(test_support::stand_in_terminal(), path);
        m_planted_records.push_back(
            app.system.host_path(windows_path.substr(0, windows_path.rfind('\\')) + "\\started.txt"));
#else
        write_program(path, "#!/bin/sh\necho planted >> '" + m_record.string() + "'\n", executable);
#endif
    }
    bool planted_ran() const {
#ifdef _WIN32
        for (const fs::path& record : m_planted_records)
            if (fs::exists(record))
                return true;
        return false;
#else
        return !m_record.empty() && fs::exists(m_record) &&
               test_support::read_file(m_record).find("planted") != std::string::npos;
#endif
    }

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
        return m_record.empty() ? std::vector<std::string>{} : test_support::lines_of(m_record);
    }

#ifdef _WIN32
    static std::vector<std::string> one_run(const std::string& command_line) {
        return {"command line " + command_line, "show 1"}; // SW_SHOWNORMAL
    }
#else
    void add_wine(WineLibraries libraries = WineLibraries::Both) const {
        write_program(m_bin / "wine", recording_script(), executable);
        // Laid out as a Wine installation is: bin/wine, lib/wine/<machine>-windows/.
        const fs::path lib = m_bin.parent_path() / "lib" / "wine";
        if (libraries != WineLibraries::Unknown)
            write_program(lib / "x86_64-windows" / "ntdll.dll", "MZ", not_executable);
        if (libraries == WineLibraries::Both)
            write_program(lib / "i386-windows" / "ntdll.dll", "MZ", not_executable);
    }
    void prefix_made(PrefixMade made) const {
        const fs::path prefix = app.system.wine_prefix();
        if (made == PrefixMade::NotYet)
            return;
        test_support::write_file(
            prefix / "system.reg",
            std::string("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=") +
                (made == PrefixMade::Win32 ? "win32" : "win64") + "\n");
        if (made == PrefixMade::Win64)
            write_program(prefix / "drive_c" / "windows" / "syswow64" / "kernel32.dll", "MZ", not_executable);
    }
    std::vector<std::string> one_run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> lines;
        for (const std::string& argument : arguments)
            lines.push_back("argument " + argument);
        lines.push_back("WINEPREFIX " + app.system.wine_prefix().string());
        return lines;
    }
#endif

    HeadlessApp app;
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};

private:
#ifdef _WIN32
    fs::path m_record;
    mutable std::vector<fs::path> m_planted_records;
#else
    std::string recording_script() const {
        return test_support::recording_script(m_record);
    }

    fs::path m_record = app.system.wine_prefix() / "record.txt";
    fs::path m_bin = app.system.wine_prefix() / "bin";
    ScopedEnvironment m_path{"PATH", m_bin.string()};
    ScopedEnvironment m_wineprefix{"WINEPREFIX", "/some/other/prefix"};
    ScopedEnvironment m_wine{"WINE", std::nullopt};
#endif
};

TEST(TerminalCommandLineTest, IsTheFolderThenTheProgramAndTheQuotedName) {
    struct Case {
        const char* dir;
        const char* program;
    };
    const Case cases[] = {
        {R"(C:\HTERM)", R"(C:\HTERM\HIDETERM.EXE)"},
        {"", R"(\HIDETERM.EXE)"},
        {R"(C:\HTERM\)", R"(C:\HTERM\\HIDETERM.EXE)"},
        {R"(C:\Program Files\HTERM)", R"(C:\Program Files\HTERM\HIDETERM.EXE)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launch::terminal_program(c.dir), c.program) << '"' << c.dir << '"';
        EXPECT_EQ(launch::terminal_command_line(c.dir), std::string(c.program) + R"( "RACEFEED")")
            << '"' << c.dir << '"';
    }
}

#ifdef _WIN32
TEST(ConnectTest, ConnectButtonStartsTheTerminalWithItsCommandLineExactlyAndShownNormally) {
    struct Case {
        const char* name;
        Request request;
        const char* exe_dir;
        const char* terminal;
        std::string command_line;
    };
    const Case cases[] = {
        {"a reservation in the list", Request::Reservation, R"(C:\HTERM)", R"(C:\HTERM\HIDETERM.EXE)",
         R"(C:\HTERM\HIDETERM.EXE "RACEFEED")"},
        {"connect only, empty list", Request::ConnectOnly, R"(C:\HTERM)", R"(C:\HTERM\HIDETERM.EXE)",
         R"(C:\HTERM\HIDETERM.EXE "RACEFEED")"},
        {"folder ending in a backslash", Request::Reservation, R"(C:\HTERM\)", R"(C:\HTERM\HIDETERM.EXE)",
         R"(C:\HTERM\\HIDETERM.EXE "RACEFEED")"},
        {"other case on disk", Request::Reservation, R"(C:\HTERM)", R"(C:\HTerm\HideTerm.exe)",
         R"(C:\HTERM\HIDETERM.EXE "RACEFEED")"},
        {"blanks in the folder", Request::Reservation, R"(C:\My Programs\HTERM)",
         R"(C:\My Programs\HTERM\HIDETERM.EXE)", R"(C:\My Programs\HTERM\HIDETERM.EXE "RACEFEED")"},
        {"Japanese folder", Request::ConnectOnly, R"(C:\秀Term)", R"(C:\秀Term\HIDETERM.EXE)",
         R"(C:\秀Term\HIDETERM.EXE "RACEFEED")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.terminal_folder(c.exe_dir);
        connection.add_terminal(c.terminal, Program::StandIn);
        connection.press_connect(c.request);
        EXPECT_EQ(connection.recorded(), Connection::one_run(c.command_line));
        EXPECT_TRUE(connection.app.toolkit.messages().empty());
    }
}
#else
TEST(ConnectTest, ConnectButtonStartsTheTerminalWithTheArgumentRacefeed) {
    struct Case {
        const char* name;
        Request request;
        const char* exe_dir;
        const char* terminal;
        Program program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"a reservation in the list",
         Request::Reservation,
         R"(C:\HTERM)",
         R"(C:\HTERM\HIDETERM.EXE)",
         Program::StandIn,
         {"RACEFEED"}},
        {"connect only, empty list",
         Request::ConnectOnly,
         R"(C:\HTERM)",
         R"(C:\HTERM\HIDETERM.EXE)",
         Program::StandIn,
         {"RACEFEED"}},
        {"folder ending in a backslash",
         Request::Reservation,
         R"(C:\HTERM\)",
         R"(C:\HTERM\HIDETERM.EXE)",
         Program::StandIn,
         {"RACEFEED"}},
        {"other case on disk",
         Request::Reservation,
         R"(C:\HTERM)",
         R"(C:\HTerm\HideTerm.exe)",
         Program::StandIn,
         {"RACEFEED"}},
        {"blanks in the folder",
         Request::Reservation,
         R"(C:\My Programs\HTERM)",
         R"(C:\My Programs\HTERM\HIDETERM.EXE)",
         Program::StandIn,
         {"RACEFEED"}},
        {"Japanese folder",
         Request::ConnectOnly,
         R"(C:\秀Term)",
         R"(C:\秀Term\HIDETERM.EXE)",
         Program::StandIn,
         {"RACEFEED"}},
        {"Windows program, through wine",
         Request::Reservation,
         R"(C:\HTERM\)",
         R"(C:\HTERM\HIDETERM.EXE)",
         Program::NoProgram,
         {R"(C:\HTERM\HIDETERM.EXE)", "RACEFEED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.add_wine();
        connection.terminal_folder(c.exe_dir);
        connection.add_terminal(c.terminal, c.program);
        connection.press_connect(c.request);
        EXPECT_EQ(connection.recorded(), connection.one_run(c.arguments));
        EXPECT_TRUE(connection.app.toolkit.messages().empty());
    }
}
#endif

// Windows finds the program of an unquoted line by trying it blank by blank: for C:\Rf Term it
// would start C:\Rf.exe (C:\Rf on Linux) before the terminal. Only the terminal starts, or nothing.
TEST(ConnectTest, NoOtherProgramStartsInPlaceOfTheTerminal) {
    const std::string line = R"(C:\Rf Term\HIDETERM.EXE "RACEFEED")";
    for (const bool terminal_there : {true, false}) {
        SCOPED_TRACE(terminal_there ? "terminal there" : "no terminal");
        Connection connection;
#ifndef _WIN32
        connection.add_wine();
#endif
        connection.terminal_folder(R"(C:\Rf Term)");
        connection.add_planted(R"(C:\Rf.exe)");
#ifndef _WIN32
        connection.add_planted(R"(C:\Rf)");
#endif
        if (terminal_there)
            connection.add_terminal(R"(C:\Rf Term\HIDETERM.EXE)", Program::StandIn);
        connection.press_connect(Request::Reservation);
#ifdef _WIN32
        const std::vector<std::string> started = Connection::one_run(line);
#else
        const std::vector<std::string> started = connection.one_run({"RACEFEED"});
#endif
        EXPECT_EQ(connection.recorded(), terminal_there ? started : std::vector<std::string>{});
        EXPECT_FALSE(connection.planted_ran());
        std::vector<std::string> messages;
        for (const auto& message : connection.app.toolkit.messages())
            messages.push_back(message.text);
        EXPECT_EQ(messages, terminal_there ? std::vector<std::string>{}
                                           : std::vector<std::string>{"秀Termが存在しません"});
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
#ifdef _WIN32
        {"not a program", Request::Reservation, terminal_profile, Program::NoProgram,
         AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"), HasSubstr("（エラー番号 193）"))},
        // Started, it ends at once: Windows could not load it.
        {"a DLL missing", Request::Reservation, terminal_profile, Program::MissingDll,
         AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"), EndsWith("（終了コード 0xC0000135）"))},
#else
        {"no wine on PATH", Request::Reservation, terminal_profile, Program::NoProgram,
         AllOf(StartsWith("HIDETERM.EXE を起動できませんでした。"), HasSubstr("wine が見つかりません"))},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.add_terminal(R"(C:\HTERM\HIDETERM.EXE)", c.program);
        connection.terminal_profile(c.hideterm_ini);
        connection.press_connect(c.request);
        EXPECT_TRUE(connection.recorded().empty());
        const auto& messages = connection.app.toolkit.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "RACEFEED");
    }
}

#ifndef _WIN32
// The terminal is a 32-bit program. Where this Wine or this prefix has no 32-bit side, Wine would
// start it only to die at once, its reason printed where nobody looks: the user is told what is
// missing and what to do, and nothing is started.
TEST(ConnectTest, A32BitTerminalThatThisWineCannotRunIsNotStartedAndTheMessageSaysWhatToDo) {
    const Matcher<std::string> add_wine32 = AllOf(
        StartsWith(
            "HIDETERM.EXE を起動できませんでした。HIDETERM.EXE は 32 ビットの Windows のプログラムです。"),
        HasSubstr("には 32 ビットのプログラムを動かす部分がありません"),
        HasSubstr("sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32:i386"));
    const Matcher<std::string> make_prefix_again =
        AllOf(HasSubstr("syswow64"), HasSubstr("新しいプレフィックスを作ってプログラムを入れ直してください"));
    struct Case {
        const char* name;
        Program program;
        WineLibraries libraries;
        PrefixMade prefix;
        std::optional<Matcher<std::string>> message; // std::nullopt: started
    };
    const Case cases[] = {
        {"no 32-bit Wine", Program::Pe32, WineLibraries::No32Bit, PrefixMade::Win64, add_wine32},
        {"no 32-bit Wine, a prefix not made yet", Program::Pe32, WineLibraries::No32Bit, PrefixMade::NotYet,
         add_wine32},
        {"no 32-bit Wine, a prefix made without it", Program::Pe32, WineLibraries::No32Bit,
         PrefixMade::Win64Without32,
         AllOf(add_wine32,
               HasSubstr("もその部分なしで作られているので、入れたあとで新しいプレフィックスを作って"))},
        {"a prefix made before Wine's 32-bit side was added", Program::Pe32, WineLibraries::Both,
         PrefixMade::Win64Without32, AllOf(make_prefix_again, Not(HasSubstr("wine32:i386")))},
        {"both there", Program::Pe32, WineLibraries::Both, PrefixMade::Win64, std::nullopt},
        {"a 32-bit prefix", Program::Pe32, WineLibraries::Both, PrefixMade::Win32, std::nullopt},
        {"a prefix the start makes", Program::Pe32, WineLibraries::Both, PrefixMade::NotYet, std::nullopt},
        {"a 64-bit terminal", Program::Pe32Plus, WineLibraries::No32Bit, PrefixMade::Win64Without32,
         std::nullopt},
        // A Wine laid out in a way the host does not know is not judged; its own failure tells.
        {"a Wine of unknown layout", Program::Pe32, WineLibraries::Unknown, PrefixMade::Win64, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        connection.add_wine(c.libraries);
        connection.prefix_made(c.prefix);
        connection.terminal_folder(R"(C:\HTERM)");
        connection.add_terminal(R"(C:\HTERM\HIDETERM.EXE)", c.program);
        connection.press_connect(Request::Reservation);
        const auto& messages = connection.app.toolkit.messages();
        if (c.message) {
            EXPECT_TRUE(connection.recorded().empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_THAT(messages[0].text, *c.message);
            EXPECT_EQ(messages[0].title, "RACEFEED");
        } else {
            EXPECT_EQ(connection.recorded(), connection.one_run({R"(C:\HTERM\HIDETERM.EXE)", "RACEFEED"}));
            EXPECT_TRUE(messages.empty());
        }
    }
}
#endif

} // namespace
