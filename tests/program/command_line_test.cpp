// The built program run as a child process, against a temporary prefix and a temporary home, with
// an environment made from scratch: what each option prints, its exit status, and that the
// profiles keep their bytes.

#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"
#include "platform/wine/starter/protocol.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"
#include "support/child_processes.h"
#include "support/console_columns.h"
#include "support/program_images.h"
#include "support/reset_values.h"
#include "support/stand_in_scripts.h"
#include "support/temp_prefix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::Finished;
using test_support::write_program;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* usage = "Usage: racefeed [--list | --connect | --help | --version]\n"
                              "       racefeed CHANGE... [--connect]\n"
                              "CHANGE is one of --reserve KIND COURSE CHOICE..., --reserve PERSONNEL,\n"
                              "--cancel KIND [COURSE], --cancel PERSONNEL and --clear.\n";
constexpr const char* terminal_profile = "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\nExeDir=C:\\HTERM\r\n";

// What the terminal's folder holds.
enum class Terminal {
    None,
    StandIn,        // a script the host runs itself
    WindowsProgram, // a file only wine runs; WINE names a stand-in wine
    // A 32-bit Windows program, as the terminal is; WINE names a stand-in wine of an installation
    // without its 32-bit side.
    Windows32WithoutWine32,
};

// A user's machine in miniature: a prefix whose terminal profile names C:\HTERM, a home of its own
// and a scratch folder for the program's output and what a stand-in records. It runs the built
// program and reads back what it left.
class Machine {
public:
    Machine() {
        fs::create_directories(m_bin);
        prefix.write_windows_file("Hideterm.INI", terminal_profile);
    }

    // RACEFEED.INI as a start that resets leaves it, with `values` (section, key, value) written over.
    void reset_profile(const std::vector<std::array<std::string, 3>>& values = {}) const {
        platform::ProfileStore store(prefix.windows_directory());
        for (const auto& kind : profile::reservable_kinds)
            for (const auto& course : profile::courses)
                store.write("RACEFEED.INI", kind.label, course.label, profile::reset_code);
        store.write("RACEFEED.INI", "騎手", "DOWNLOAD", "0");
        store.write("RACEFEED.INI", "調教師", "DOWNLOAD", "0");
        store.write("RACEFEED.INI", "特別登録馬", "DOWNLOAD", "00");
        store.write("RACEFEED.INI", "SAVE", "AUTO", "NO");
        store.write("RACEFEED.INI", "JRAVAN_LOGIN", "ONLY", "NO");
        for (const auto& [section, key, value] : values)
            store.write("RACEFEED.INI", section, key, value);
    }

    void add_terminal(Terminal terminal) {
        const fs::path program = prefix.drive_c() / "HTERM" / "HIDETERM.EXE";
        if (terminal == Terminal::StandIn)
            write_program(program, recording_script(), fs::perms::owner_all);
        if (terminal == Terminal::WindowsProgram) {
            write_program(program, "MZ\x90", fs::perms::owner_read | fs::perms::owner_write);
            write_program(prefix.path() / "runner" / "wine", recording_script(), fs::perms::owner_all);
            m_environment.push_back("WINE=" + (prefix.path() / "runner" / "wine").string());
        }
        if (terminal == Terminal::Windows32WithoutWine32) {
            write_program(program,
                          test_support::program_image({.bits = test_support::ProgramImageSpec::Bits::Bits32}),
                          fs::perms::owner_read | fs::perms::owner_write);
            const fs::path runner = prefix.path() / "runner";
            write_program(runner / "bin" / "wine", recording_script(), fs::perms::owner_all);
            write_program(runner / "lib" / "wine" / "x86_64-windows" / "ntdll.dll", "MZ",
                          fs::perms::owner_read);
            m_environment.push_back("WINE=" + (runner / "bin" / "wine").string());
        }
    }

    // An entry of the environment the program runs with ("NAME=value"), over the one it would have.
    void set(const std::string& entry) { m_environment.push_back(entry); }

    // Runs the program with a home of its own, the prefix named in WINEPREFIX unless told otherwise,
    // an empty folder for PATH and no display.
    Finished run(const std::vector<std::string>& arguments, bool name_the_prefix = true) const {
        return run_program(RACEFEED_PROGRAM, arguments, name_the_prefix);
    }
    Finished run_program(const fs::path& program, const std::vector<std::string>& arguments,
                         bool name_the_prefix) const {
        // The entries set() gave come first, so that they override the others.
        std::vector<std::string> environment = m_environment;
        for (const std::string& entry :
             {"HOME=" + home.path().string(), "PATH=" + m_bin.string(), std::string("LANG=C.UTF-8")}) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& given) { return given.starts_with(name); }))
                environment.push_back(entry);
        }
        if (name_the_prefix)
            environment.push_back("WINEPREFIX=" + prefix.path().string());
        // A sanitizer build's child reports as the suite does.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        return test_support::run_to_end(program, arguments, environment, m_scratch.path());
    }

    // The bytes of both profiles, std::nullopt for a missing one.
    std::vector<std::optional<std::string>> profiles() const {
        std::vector<std::optional<std::string>> bytes;
        for (const char* name : {"RACEFEED.INI", "Hideterm.INI"})
            bytes.push_back(prefix.windows_file_exists(name) ? std::optional(prefix.read_windows_file(name))
                                                             : std::nullopt);
        return bytes;
    }

    std::vector<std::string> recorded() const { return test_support::lines_of(m_record); }
    std::string prefix_line() const {
        return "racefeed: Wine prefix: " + prefix.path().string() + " (WINEPREFIX)\n";
    }

    test_support::TempPrefix prefix;
    test_support::TempFolder home;

private:
    std::string recording_script() const { return test_support::recording_script(m_record); }

    test_support::TempFolder m_scratch;
    fs::path m_bin = m_scratch.path() / "bin";
    fs::path m_record = m_scratch.path() / "record.txt";
    std::vector<std::string> m_environment;
};

TEST(CommandLineTest, HelpVersionAndUnknownArgumentsOnlyPrint) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        ::testing::Matcher<std::string> out;
        ::testing::Matcher<std::string> errors;
    };
    const Case cases[] = {
        {{"--help"},
         0,
         AllOf(StartsWith(usage), HasSubstr("--list "), HasSubstr("--connect "), HasSubstr("WINEPREFIX"),
               HasSubstr("終了時の状態を保存する")),
         ""},
        {{"--version"}, 0, std::string("racefeed ") + RACEFEED_VERSION + "\n", ""},
        {{"--bogus"}, 2, "", std::string("racefeed: unknown argument '--bogus'\n") + usage},
        {{"-h"}, 2, "", std::string("racefeed: unknown argument '-h'\n") + usage},
        {{""}, 2, "", std::string("racefeed: unknown argument ''\n") + usage},
        {{"--list", "--connect"}, 2, "", std::string("racefeed: --list is given alone\n") + usage},
        {{"--help", "--version"}, 2, "", std::string("racefeed: --help is given alone\n") + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // A first start would write RACEFEED.INI from the terminal's profile.
        Machine machine;
        const auto before = machine.profiles();
        const Finished run = machine.run(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.out, c.out);
        EXPECT_THAT(run.errors, c.errors);
        EXPECT_EQ(machine.profiles(), before);
    }
}

TEST(CommandLineTest, ListPrintsTheReservationListWithoutResetting) {
    Machine machine;
    // With [SAVE] AUTO = NO the window would reset all of this as it starts.
    machine.reset_profile({{"騎手", "DOWNLOAD", "1"},
                           {"特別登録馬", "DOWNLOAD", "01"},
                           {"出馬表", "東京", "10196-08-3103"},
                           {"成績＋票数", "札幌", "01000-00-0000"}});
    const auto before = machine.profiles();
    const Finished run = machine.run({"--list"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "騎手（現役）\n"
                       "特別登録馬（競走馬）\n"
                       "出馬表　　　　  東京  最新\n"
                       "出馬表　　　　  東京  96-08-31以降03日分\n"
                       "成績＋票数　　  札幌  １前\n");
    EXPECT_EQ(run.errors, machine.prefix_line());
    EXPECT_EQ(machine.profiles(), before);

    Machine empty;
    empty.reset_profile();
    EXPECT_EQ(empty.run({"--list"}).out, "");
}

TEST(CommandLineTest, ListOverAProfileThatLacksAValueSaysSoAndFails) {
    struct Case {
        const char* name;
        std::vector<std::array<std::string, 3>> values;
        bool profile;
    };
    const Case cases[] = {
        {"no RACEFEED.INI", {}, false},
        {"one reservation code empty", {{"票数", "小倉", ""}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        if (c.profile)
            machine.reset_profile(c.values);
        const auto before = machine.profiles();
        const Finished run = machine.run({"--list"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errors, machine.prefix_line() + "RACEFEED: RACEFEED.INIが正常に読み込めませんでした\n");
        EXPECT_EQ(machine.profiles(), before);
    }
}

TEST(CommandLineTest, ListFindsTheTerminalInABottleWhenNoPrefixIsNamed) {
    Machine machine;
    machine.reset_profile({{"調教師", "DOWNLOAD", "1"}});
    const fs::path bottle = machine.home.path() / ".local/share/bottles/bottles/Term";
    fs::create_directories(bottle.parent_path());
    fs::rename(machine.prefix.path(), bottle);
    const Finished run = machine.run({"--list"}, false);
    fs::rename(bottle, machine.prefix.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "調教師（現役）\n");
    EXPECT_EQ(run.errors, "racefeed: Wine prefix: " + bottle.string() + " (Bottles)\n");
}

// scripts/run.sh asks racefeed_wine_prefix whether the program would find a terminal, and makes a
// demo prefix only when it would not: the tool must choose as the program does.
TEST(CommandLineTest, PrefixToolNamesThePrefixTheProgramUses) {
    struct Case {
        const char* name;
        const char* move_prefix_to; // below the home; nullptr: the prefix stays where it is
        bool name_the_prefix;
        const char* chosen; // below the home; nullptr: the prefix named
        int status;
    };
    const Case cases[] = {
        {"named, holding the terminal's profile", nullptr, true, nullptr, 0},
        {"Wine's default holding it", ".wine", false, ".wine", 0},
        {"a bottle holding it", ".local/share/bottles/bottles/Term", false,
         ".local/share/bottles/bottles/Term", 0},
        {"a prefix inside Wine's default holding it", ".wine/Term", false, ".wine", 1},
        {"none anywhere", nullptr, false, ".wine", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        const fs::path chosen = c.chosen ? machine.home.path() / c.chosen : machine.prefix.path();
        if (c.move_prefix_to) {
            const fs::path moved = machine.home.path() / c.move_prefix_to;
            fs::create_directories(moved.parent_path());
            fs::rename(machine.prefix.path(), moved);
        }
        const Finished tool = machine.run_program(RACEFEED_PREFIX_TOOL, {}, c.name_the_prefix);
        const Finished program = machine.run({"--list"}, c.name_the_prefix);
        if (c.move_prefix_to)
            fs::rename(machine.home.path() / c.move_prefix_to, machine.prefix.path());
        EXPECT_EQ(tool.status, c.status);
        EXPECT_EQ(tool.out, chosen.string() + "\n");
        EXPECT_EQ(tool.errors, "");
        EXPECT_THAT(program.errors, StartsWith("racefeed: Wine prefix: " + chosen.string() + " ("));
    }
}

TEST(CommandLineTest, ConnectDoesWhatTheConnectButtonDoes) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::array<std::string, 3>>> profile; // std::nullopt: no RACEFEED.INI
        Terminal terminal;
        int status;
        std::vector<std::string> arguments; // the terminal's, when started
        std::string message;                // on standard error, after the prefix
    };
    const Case cases[] = {
        {"a reservation", {{{"出馬表", "東京", "10000-00-0000"}}}, Terminal::StandIn, 0, {"RACEFEED"}, ""},
        {"nothing reserved, connect only",
         {{{"JRAVAN_LOGIN", "ONLY", "YES"}}},
         Terminal::StandIn,
         0,
         {"RACEFEED"},
         ""},
        {"a Windows program, through WINE",
         {{{"騎手", "DOWNLOAD", "1"}}},
         Terminal::WindowsProgram,
         0,
         {R"(C:\HTERM\HIDETERM.EXE)", "RACEFEED"},
         ""},
        {"nothing reserved",
         {{}},
         Terminal::StandIn,
         1,
         {},
         "RACEFEED: 何もダウンロード予約されていません\n"},
        {"no terminal in its folder",
         {{{"騎手", "DOWNLOAD", "1"}}},
         Terminal::None,
         1,
         {},
         "RACEFEED: 秀Termが存在しません\n"},
        {"no RACEFEED.INI",
         std::nullopt,
         Terminal::StandIn,
         1,
         {},
         "RACEFEED: RACEFEED.INIが正常に読み込めませんでした\n"},
        {"a 32-bit terminal, a Wine without its 32-bit side",
         {{{"騎手", "DOWNLOAD", "1"}}},
         Terminal::Windows32WithoutWine32,
         1,
         {},
         "RACEFEED: HIDETERM.EXE を起動できませんでした。HIDETERM.EXE は 32 ビットの Windows "
         "のプログラムです。"
         "この Wine（WINE）には 32 ビットのプログラムを動かす部分がありません。Debian では sudo dpkg "
         "--add-architecture i386 && sudo apt update && sudo apt install wine32:i386 で入れてください。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        if (c.profile)
            machine.reset_profile(*c.profile);
        machine.add_terminal(c.terminal);
        const auto before = machine.profiles();
        const Finished run = machine.run({"--connect"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        std::string message = c.message;
        if (const std::size_t wine = message.find("（WINE）"); wine != std::string::npos)
            message.replace(wine, 10,
                            "（" + (machine.prefix.path() / "runner" / "bin" / "wine").string() + "）");
        EXPECT_EQ(run.errors, machine.prefix_line() + message);
        // Where racefeed-start.exe was built beside the program, wine is handed the starter, the
        // program and the whole command line, which the starter gives Windows unchanged.
        std::vector<std::string> arguments = c.arguments;
        const fs::path starter =
            fs::path(RACEFEED_PROGRAM).parent_path() / platform::wine::starter::file_name;
        if (c.terminal == Terminal::WindowsProgram && fs::exists(starter))
            arguments = {starter.string(), platform::wine::starter::to_hex(R"(C:\HTERM\HIDETERM.EXE)"),
                         platform::wine::starter::to_hex(R"(C:\HTERM\HIDETERM.EXE "RACEFEED")")};
        std::vector<std::string> recorded;
        for (const std::string& argument : arguments)
            recorded.push_back("argument " + argument);
        if (!arguments.empty())
            recorded.push_back("WINEPREFIX " + machine.prefix.path().string());
        EXPECT_EQ(machine.recorded(), recorded);
        EXPECT_EQ(machine.profiles(), before);
    }
}

// Installed into a home (cmake --install, as the README has it; the package holds the same
// tree), the starter is among the program's private files, off PATH, and the program finds it
// from its own folder.
TEST(CommandLineTest, TheInstalledProgramFindsItsStarterAmongItsPrivateFiles) {
    if (!fs::exists(fs::path(RACEFEED_PROGRAM).parent_path() / platform::wine::starter::file_name))
        GTEST_SKIP() << "built without racefeed-start.exe";
    const test_support::TempFolder home;
    const fs::path installed = home.path() / ".local";
    const Finished install = test_support::run_to_end(
        RACEFEED_CMAKE, {"--install", RACEFEED_BUILD_FOLDER, "--prefix", installed.string()},
        {"PATH=/usr/bin:/bin"}, home.path());
    ASSERT_EQ(install.status, 0) << install.out << install.errors;
    const fs::path starter = installed / "libexec" / "racefeed" / platform::wine::starter::file_name;
    EXPECT_TRUE(fs::exists(starter));
    EXPECT_FALSE(fs::exists(installed / "bin" / platform::wine::starter::file_name));

    Machine machine;
    machine.reset_profile({{"騎手", "DOWNLOAD", "1"}});
    machine.add_terminal(Terminal::WindowsProgram);
    const Finished run = machine.run_program(installed / "bin" / "racefeed", {"--connect"}, true);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> recorded = machine.recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front(), "argument " + starter.string());
}

TEST(CommandLineTest, WindowWithNoDisplaySaysSoInOneLine) {
    struct Case {
        std::vector<std::string> display;
        std::string line;
    };
    const Case cases[] = {
        {{}, "racefeed: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        {{"DISPLAY=:987"}, "racefeed: cannot open a window on the display (DISPLAY=:987)\n"},
    };
    for (const Case& c : cases) {
        Machine machine;
        for (const std::string& entry : c.display)
            machine.set(entry);
        const auto before = machine.profiles();
        const Finished run = machine.run({});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errors, c.line);
        EXPECT_EQ(machine.profiles(), before);
    }
}

TEST(CommandLineTest, HelpAndMessagesSpeakTheUsersLanguageInLinesOf79Columns) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        bool japanese;
    };
    const Case cases[] = {
        {"the C locale", {}, false},
        {"LANG Japanese", {"LANG=ja_JP.UTF-8"}, true},
        {"LC_MESSAGES Japanese", {"LC_MESSAGES=ja_JP.UTF-8"}, true},
        {"LC_MESSAGES over LANG", {"LANG=ja_JP.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}, false},
        {"LC_ALL over both", {"LC_ALL=C", "LC_MESSAGES=ja_JP.UTF-8", "LANG=ja_JP.UTF-8"}, false},
        {"LC_ALL Japanese", {"LC_ALL=ja_JP.eucJP", "LANG=C"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        for (const std::string& entry : c.environment)
            machine.set(entry);
        const Finished help = machine.run({"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, StartsWith(c.japanese ? "使い方: racefeed" : "Usage: racefeed"));
        EXPECT_THAT(help.out,
                    AllOf(HasSubstr("--reserve"), HasSubstr("--cancel"), HasSubstr("--clear"),
                          HasSubstr("racefeed --clear --reserve DEN ALL latest --connect"),
                          HasSubstr("WINEPREFIX"), HasSubstr(c.japanese ? "環境変数" : "Environment")));
        EXPECT_EQ(test_support::lines_wider_than(help.out, 79), std::vector<std::string>{});

        const Finished wrong = machine.run({"--bogus"});
        EXPECT_EQ(wrong.status, 2);
        EXPECT_THAT(wrong.errors,
                    StartsWith(c.japanese ? "racefeed: 不明な引数です: --bogus\n使い方: racefeed"
                                          : "racefeed: unknown argument '--bogus'\nUsage: racefeed"));
    }
}

// Each command line's changes, and what RACEFEED.INI holds afterwards: the values listed written
// over the profile it started with, or, for a wrong one, the file as it was.
TEST(CommandLineTest, ChangesOfTheReservationsLeaveTheirValuesOrNothingAtAll) {
    using Values = std::vector<std::array<std::string, 3>>;
    const Values reserved{{"出馬表", "東京", "10196-08-3103"},
                          {"出馬表", "一括", "01000-00-0000"},
                          {"特別登録馬", "DOWNLOAD", "10"},
                          {"JRAVAN_LOGIN", "ONLY", "YES"}};
    const Values cleared = test_support::reset_values();
    struct Case {
        const char* name;
        Values stored;
        std::vector<std::string> arguments;
        int status;
        Values written;
        std::string out;
        ::testing::Matcher<std::string> errors; // after the prefix line, when the program looked for it
    };
    const Case cases[] = {
        {"two choices for one course",
         {},
         {"--reserve", "出馬表", "東京", "latest", "previous"},
         0,
         {{"出馬表", "東京", "11000-00-0000"}},
         "出馬表　　　　  東京  最新\n出馬表　　　　  東京  １前\n",
         ""},
        {"a date range of every course, by the menu's names",
         {},
         {"--reserve", "SEI", "ALL", "24-06-01+2"},
         0,
         {{"成績", "一括", "00124-06-0102"}},
         "成績　　　　　  一括  24-06-01以降02日分\n",
         ""},
        {"two personnel downloads",
         {},
         {"--reserve", "jockeys", "--reserve", "special-horses"},
         0,
         {{"騎手", "DOWNLOAD", "1"}, {"特別登録馬", "DOWNLOAD", "01"}},
         "騎手（現役）\n特別登録馬（競走馬）\n",
         ""},
        {"one course off",
         reserved,
         {"--cancel", "DEN", "TOK"},
         0,
         {{"出馬表", "東京", "00000-00-0000"}},
         "特別登録馬（レース）\n出馬表　　　　  一括  １前\n",
         ""},
        {"a kind off",
         reserved,
         {"--cancel", "出馬表"},
         0,
         {{"出馬表", "東京", "00000-00-0000"}, {"出馬表", "一括", "00000-00-0000"}},
         "特別登録馬（レース）\n",
         ""},
        {"everything off", reserved, {"--clear"}, 0, cleared, "", ""},
        {"a wrong date: nothing",
         reserved,
         {"--clear", "--reserve", "DEN", "TOK", "97-02-30+1", "--connect"},
         2,
         {},
         "",
         std::string("racefeed: 出馬表 東京: enter a correct date: '97-02-30' (YY-MM-DD)\n") + usage},
        // A refused action is told in the words the window shows for one.
        {"a profile that cannot be read: nothing",
         {},
         {"--reserve", "DEN", "TOK", "latest"},
         1,
         {},
         "",
         AllOf(StartsWith("RACEFEED: RACEFEED.INIに書き込めなかったため、変更は保存されていません。\n"
                          "ファイル: "),
               HasSubstr("RACEFEED.INI\n理由: "))},
        {"a read-only profile: nothing",
         {},
         {"--reserve", "DEN", "TOK", "latest"},
         1,
         {},
         "",
         AllOf(StartsWith("RACEFEED: RACEFEED.INIに書き込めなかったため、変更は保存されていません。\n"
                          "ファイル: "),
               HasSubstr("RACEFEED.INI\n理由: "))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.reset_profile(c.stored);
        const fs::path file = machine.prefix.windows_directory() / "RACEFEED.INI";
        const bool unreadable = c.name == std::string_view("a profile that cannot be read: nothing");
        if (unreadable) {
            fs::remove(file);
            fs::create_directory(file);
        }
        // Read-only as Windows has it, which the Wine host keeps whoever runs the program.
        if (c.status == 1 && !unreadable)
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Machine expected;
        Values values = c.stored;
        values.insert(values.end(), c.written.begin(), c.written.end());
        expected.reset_profile(values);
        const auto before = machine.profiles();

        const Finished run = machine.run(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        const std::string prefix_line = c.status == 2 ? "" : machine.prefix_line();
        ASSERT_THAT(run.errors, StartsWith(prefix_line));
        EXPECT_THAT(run.errors.substr(prefix_line.size()), c.errors);
        if (unreadable)
            EXPECT_TRUE(fs::is_directory(machine.prefix.windows_directory() / "RACEFEED.INI"));
        else
            EXPECT_EQ(machine.profiles(), c.status == 0 ? expected.profiles() : before);
        EXPECT_EQ(machine.recorded(), std::vector<std::string>{});
    }
}

TEST(CommandLineTest, ChangesWithoutAProfileYetWriteNothingAndSaySo) {
    Machine machine;
    machine.set("LANG=ja_JP.UTF-8");
    const Finished run = machine.run({"--reserve", "DEN", "TOK", "latest", "--connect"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.errors,
                StartsWith(machine.prefix_line() +
                           "racefeed: " + machine.prefix.windows_directory().string() +
                           " に RACEFEED.INI がまだありません。一度ウィンドウを起動すると作られます\n"
                           "使い方: racefeed"));
    EXPECT_EQ(machine.profiles(), (std::vector<std::optional<std::string>>{std::nullopt, terminal_profile}));
}

TEST(CommandLineTest, ReserveThenConnectStartsTheTerminalOnTheNewReservations) {
    Machine machine;
    machine.reset_profile({{"成績", "一括", "11000-00-0000"}, {"JRAVAN_LOGIN", "ONLY", "YES"}});
    machine.add_terminal(Terminal::StandIn);
    const Finished run = machine.run({"--clear", "--reserve", "DEN", "ALL", "latest", "--connect"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "出馬表　　　　  一括  最新\n");
    EXPECT_EQ(run.errors, machine.prefix_line());
    EXPECT_EQ(machine.recorded(), (std::vector<std::string>{"argument RACEFEED",
                                                            "WINEPREFIX " + machine.prefix.path().string()}));
    platform::ProfileStore store(machine.prefix.windows_directory());
    EXPECT_EQ(store.get("RACEFEED.INI", "出馬表", "一括"), "10000-00-0000");
    EXPECT_EQ(store.get("RACEFEED.INI", "成績", "一括"), "00000-00-0000");
    EXPECT_EQ(store.get("RACEFEED.INI", "JRAVAN_LOGIN", "ONLY"), "NO");

    // A change that cannot be made starts nothing.
    const Finished wrong = machine.run({"--reserve", "DEN", "ALL", "96-02-30+1", "--connect"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(machine.recorded().size(), 2u);
}

// What the program writes to a device that takes nothing is lost: that is a failure, told.
TEST(CommandLineTest, OutputThatCannotBeWrittenIsAFailureTold) {
    struct Case {
        std::vector<std::string> arguments;
        bool looks_for_the_prefix;
    };
    const Case cases[] = {
        {{"--help"}, false},
        {{"--version"}, false},
        {{"--list"}, true},
        {{"--reserve", "jockeys"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Machine machine;
        machine.reset_profile({{"出馬表", "東京", "10000-00-0000"}});
        std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" >/dev/full", RACEFEED_PROGRAM};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Finished run = machine.run_program("/bin/sh", arguments, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, (c.looks_for_the_prefix ? machine.prefix_line() : "") +
                                  "racefeed: the output could not be written: No space left on device\n");
    }
}

} // namespace
