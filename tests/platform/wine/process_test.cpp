#include "platform/error.h"
#include "platform/wine/process.h"
#include "platform/wine/starter/protocol.h"
#include "platform/wine/wine_host.h"
#include "support/child_processes.h"
#include "support/scoped_environment.h"
#include "support/stand_in_scripts.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

using test_support::executable;
using test_support::lines_of;
using test_support::no_child_left;
using test_support::not_executable;
using test_support::write_program;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ErrorNumber;
using platform::wine::WineHost;
using test_support::ScopedEnvironment;
using test_support::TempPrefix;

// The started programs run on their own; these waits only bound how long a broken start can hang.
constexpr auto patience = 10s;

bool wait_for_file(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A stand-in program: writes its arguments one a line to `record`, the environment it was
// started with (as the system handed it over, before a shell tidies it) to `record`.env, then
// makes `record`.done to say it has finished.
std::string recording_script(const fs::path& record) {
    const std::string file = record.string();
    return "#!/bin/sh\n"
           "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" +
           file + "'\n/bin/cat /proc/$$/environ > '" + file + ".env'\n: > '" + file + ".done'\n";
}

// The entries of a NUL-separated environment that start with one of `names`, sorted.
std::vector<std::string> entries_named(const std::string& environment,
                                       const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        const std::string entry = environment.substr(start, end - start);
        for (const std::string& name : names) {
            if (entry.rfind(name + "=", 0) == 0)
                entries.push_back(entry);
        }
        start = end + 1;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A prefix, a folder put on PATH alone, and an environment in which the started program's
// WINEPREFIX and a marker variable show what it was given.
class Sandbox {
public:
    Sandbox() { fs::create_directories(m_bin); }

    void add_program(const fs::path& below_drive_c, std::string_view bytes, fs::perms mode) const {
        write_program(prefix.drive_c() / below_drive_c, bytes, mode);
    }
    void add_stand_in(const fs::path& below_drive_c) const {
        add_program(below_drive_c, recording_script(m_record), executable);
    }
    // A stand-in wine on PATH, behind a plain file and a folder of that name that are no programs.
    void add_wine() const {
        write_program(prefix.path() / "decoy-file" / "wine", recording_script(m_record), not_executable);
        fs::create_directories(prefix.path() / "decoy-folder" / "wine");
        write_program(m_bin / "wine", recording_script(m_record), executable);
        const std::string path = (prefix.path() / "decoy-file").string() + ":" +
                                 (prefix.path() / "decoy-folder").string() + ":" + m_bin.string();
        ::setenv("PATH", path.c_str(), 1);
    }

    // A stand-in wine at `path`; a `wine` on PATH beside it that records nothing.
    void add_wine_at(const fs::path& path) const {
        write_program(m_bin / "wine", "#!/bin/sh\n", executable);
        write_program(path, recording_script(m_record), executable);
    }
    const fs::path& bin() const { return m_bin; }
    // A stand-in wine on PATH that records how it was called, and answers as the starter does:
    // `report` on its standard output, then `exit_status`.
    void add_answering_wine(int exit_status, std::string_view report) const {
        write_program(m_bin / "wine",
                      recording_script(m_record) + "printf '%s' '" + std::string(report) + "'\nexit " +
                          std::to_string(exit_status) + "\n",
                      executable);
    }

    // The program with the line the connect command builds for it.
    void start(const std::string& program) const {
        platform::wine::start_program(wine.prefix_drives(), wine.starter(), program,
                                      program + R"( "RACEFEED")");
    }
    void start_through_starter(const std::string& program, const std::string& command_line) const {
        platform::wine::start_program(wine_with_starter.prefix_drives(), wine_with_starter.starter(), program,
                                      command_line);
    }

    // What the stand-in recorded, once it has finished.
    std::vector<std::string> recorded() const {
        if (!wait_for_file(m_record.string() + ".done"))
            return {"(the stand-in did not run)"};
        std::vector<std::string> lines = lines_of(m_record);
        for (std::string& entry : entries_named(test_support::read_file(m_record.string() + ".env"),
                                                {"RACEFEED_MARK", "WINEPREFIX"}))
            lines.push_back(std::move(entry));
        return lines;
    }
    bool anything_recorded() const { return fs::exists(m_record); }

    std::vector<std::string> expected(std::vector<std::string> arguments) const {
        arguments.push_back("RACEFEED_MARK=user");
        arguments.push_back("WINEPREFIX=" + prefix.path().string());
        return arguments;
    }

    TempPrefix prefix;
    WineHost wine{prefix.path()};
    fs::path starter = "/opt/racefeed/bin/racefeed-start.exe";
    WineHost wine_with_starter{prefix.path(), starter};

private:
    fs::path m_record = prefix.path() / "record.txt";
    fs::path m_bin = prefix.path() / "bin";
    ScopedEnvironment m_mark{"RACEFEED_MARK", "user"};
    ScopedEnvironment m_wineprefix{"WINEPREFIX", "/some/other/prefix"};
    ScopedEnvironment m_path{"PATH", m_bin.string()};
    ScopedEnvironment m_wine{"WINE", std::nullopt};
};

std::optional<platform::Error> error_of(const Sandbox& sandbox, const std::string& program) {
    try {
        sandbox.start(program);
    } catch (const platform::Error& error) {
        return error;
    }
    return std::nullopt;
}

TEST(StartCommandLineTest, StartsTheProgramWithTheArgumentRacefeed) {
    struct Case {
        const char* name;
        const char* on_disk;
        const char* program;
    };
    const Case cases[] = {
        {"as built", "HTERM/HIDETERM.EXE", R"(C:\HTERM\HIDETERM.EXE)"},
        {"folder ending in a backslash", "HTERM/HIDETERM.EXE", R"(C:\HTERM\\HIDETERM.EXE)"},
        {"other case on disk", "hterm/hideterm.exe", R"(C:\HTERM\HIDETERM.EXE)"},
        {"blanks, unquoted", "Program Files/HTERM/HIDETERM.EXE", R"(C:\Program Files\HTERM\HIDETERM.EXE)"},
        {"Japanese folder", "秀Term/表/HIDETERM.EXE", R"(C:\秀Term\表\HIDETERM.EXE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        sandbox.add_stand_in(c.on_disk);
        // A search for the program of an unquoted line with blanks would stop at C:\Program first.
        sandbox.add_stand_in("Program");
        sandbox.start(c.program);
        EXPECT_EQ(sandbox.recorded(), sandbox.expected({"RACEFEED"}));
        EXPECT_TRUE(no_child_left());
    }
}

TEST(StartCommandLineTest, RunsWhatTheHostCannotExecuteThroughWine) {
    struct Case {
        const char* name;
        const char* bytes;
        fs::perms mode;
        const char* program;
        const char* windows_program;
    };
    // The executable case avoids an "MZ" header: a host with Wine registered for it would run
    // the real Wine instead of the stand-in.
    const Case cases[] = {
        {"no execute permission", "MZ\x90", not_executable, R"(C:\HTERM\\HIDETERM.EXE)",
         R"(C:\HTERM\HIDETERM.EXE)"},
        {"no host format", "not a host program", executable, R"(c:\hterm\HIDETERM.EXE)",
         R"(C:\hterm\HIDETERM.EXE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        sandbox.add_wine();
        sandbox.add_program("HTERM/HIDETERM.EXE", c.bytes, c.mode);
        sandbox.start(c.program);
        EXPECT_EQ(sandbox.recorded(), sandbox.expected({c.windows_program, "RACEFEED"}));
        EXPECT_TRUE(no_child_left());
    }
}

TEST(StartCommandLineTest, MissingProgramIsFileNotFound) {
    Sandbox sandbox;
    fs::create_directories(sandbox.prefix.drive_c() / "HTERM");
    fs::create_directories(sandbox.prefix.drive_c() / "Rf Term");
    // Where a search for the program of the unquoted line C:\Rf Term\HIDETERM.EXE would stop.
    sandbox.add_stand_in("Rf");
    for (const char* program : {R"(\HIDETERM.EXE)", R"(C:\NOWHERE\HIDETERM.EXE)", R"(X:\HTERM\HIDETERM.EXE)",
                                R"(C:\HTERM)", "", R"(C:\Rf Term\HIDETERM.EXE)"}) {
        SCOPED_TRACE(program);
        const std::optional<platform::Error> error = error_of(sandbox, program);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), ErrorNumber::FileNotFound);
    }
    EXPECT_TRUE(no_child_left());
    EXPECT_FALSE(sandbox.anything_recorded());
}

TEST(StartCommandLineTest, NoWineOnPathSaysSo) {
    Sandbox sandbox;
    sandbox.add_program("HTERM/HIDETERM.EXE", "MZ\x90", not_executable);
    const std::optional<platform::Error> error = error_of(sandbox, R"(C:\HTERM\HIDETERM.EXE)");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), ErrorNumber::ProcessStartFailed);
    EXPECT_STREQ(error->what(), "HIDETERM.EXE を起動できませんでした。Windows のプログラムを動かす wine "
                                "が見つかりません（PATH に wine がありません）。");
    EXPECT_TRUE(no_child_left());
}

TEST(StartCommandLineTest, WineNamesTheWineProgram) {
    struct Case {
        const char* name;
        std::function<fs::path(const Sandbox&)> where;
        std::function<std::string(const fs::path&)> value;
    };
    const Case cases[] = {
        {"a path off PATH", [](const Sandbox& s) { return s.prefix.path() / "runner" / "bin" / "wine"; },
         [](const fs::path& stand_in) { return stand_in.string(); }},
        {"a name on PATH", [](const Sandbox& s) { return s.bin() / "wine-staging"; },
         [](const fs::path&) { return std::string("wine-staging"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const fs::path stand_in = c.where(sandbox);
        sandbox.add_wine_at(stand_in);
        sandbox.add_program("HTERM/HIDETERM.EXE", "MZ\x90", not_executable);
        ScopedEnvironment wine("WINE", c.value(stand_in));
        sandbox.start(R"(C:\HTERM\HIDETERM.EXE)");
        EXPECT_EQ(sandbox.recorded(), sandbox.expected({R"(C:\HTERM\HIDETERM.EXE)", "RACEFEED"}));
        EXPECT_TRUE(no_child_left());
    }

    Sandbox sandbox;
    sandbox.add_wine_at(sandbox.bin() / "wine-staging");
    sandbox.add_program("HTERM/HIDETERM.EXE", "MZ\x90", not_executable);
    ScopedEnvironment wine("WINE", "/nowhere/wine");
    const std::optional<platform::Error> error = error_of(sandbox, R"(C:\HTERM\HIDETERM.EXE)");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), ErrorNumber::ProcessStartFailed);
    EXPECT_STREQ(error->what(),
                 "HIDETERM.EXE を起動できませんでした。Windows のプログラムを動かす /nowhere/wine "
                 "が見つかりません（環境変数 WINE の指すプログラムがありません）。");
    EXPECT_TRUE(no_child_left());
    EXPECT_FALSE(sandbox.anything_recorded());
}

TEST(StartCommandLineTest, AProgramTheHostRefusesNamesTheCause) {
    Sandbox sandbox;
    sandbox.add_wine();
    sandbox.add_program("HTERM/HIDETERM.EXE", "#!/nonexistent/interpreter\n", executable);
    const std::optional<platform::Error> error = error_of(sandbox, R"(C:\HTERM\HIDETERM.EXE)");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), ErrorNumber::ProcessStartFailed);
    EXPECT_STREQ(
        error->what(),
        "HIDETERM.EXE を起動できませんでした。実行に必要なファイルが見つかりません（エラー番号 2）。");
    EXPECT_TRUE(no_child_left());
    EXPECT_FALSE(sandbox.anything_recorded());
}

// The starter itself runs under the real Wine in the launch tests; here a stand-in wine gives
// each of its answers.
TEST(StartCommandLineTest, WithAStarterWineRunsItAndItsAnswerDecides) {
    struct Case {
        const char* name;
        int exit_status;
        const char* report;
        std::optional<ErrorNumber> error;
        const char* message;
    };
    const Case cases[] = {
        {"started", 0, "", std::nullopt, ""},
        {"not found", 2, "", ErrorNumber::FileNotFound, "ファイルが見つかりません。"},
        {"refused, in Windows' words", 1, "193\nBad EXE format for %1.", ErrorNumber::ProcessStartFailed,
         "HIDETERM.EXE を起動できませんでした。Bad EXE format for HIDETERM.EXE.（エラー番号 193）"},
        {"refused, Japanese text", 1, "5\nアクセスが拒否されました。", ErrorNumber::ProcessStartFailed,
         "HIDETERM.EXE を起動できませんでした。アクセスが拒否されました。（エラー番号 5）"},
        {"wine could not run the starter", 53, "", ErrorNumber::ProcessStartFailed,
         "HIDETERM.EXE を起動できませんでした。wine が racefeed-start.exe "
         "を実行できませんでした（終了コード 53）。"},
        {"failure without an answer", 1, "", ErrorNumber::ProcessStartFailed,
         "HIDETERM.EXE を起動できませんでした。wine が racefeed-start.exe "
         "を実行できませんでした（終了コード 1）。"},
    };
    // The program need not exist: the starter, not this host, looks for it.
    const std::string program = R"(C:\秀Term\HIDETERM.EXE)";
    const std::string command_line = program + R"( "RACEFEED")";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        sandbox.add_answering_wine(c.exit_status, c.report);
        std::optional<platform::Error> error;
        try {
            sandbox.start_through_starter(program, command_line);
        } catch (const platform::Error& caught) {
            error = caught;
        }
        ASSERT_EQ(error.has_value(), c.error.has_value()) << (error ? error->what() : "");
        if (error) {
            EXPECT_EQ(error->number(), *c.error);
            EXPECT_STREQ(error->what(), c.message);
        }
        const std::vector<std::string> recorded = sandbox.recorded();
        ASSERT_EQ(recorded.size(), 5u);
        EXPECT_EQ(recorded[0], sandbox.starter.string());
        EXPECT_EQ(platform::wine::starter::from_hex(recorded[1]), program);
        EXPECT_EQ(platform::wine::starter::from_hex(recorded[2]), command_line);
        EXPECT_EQ(std::vector(recorded.begin() + 3, recorded.end()), sandbox.expected({}));
        EXPECT_TRUE(no_child_left());
    }
}

TEST(ArgumentsAfterProgramTest, SplitTheRestTheWindowsWay) {
    struct Case {
        const char* command_line;
        const char* program;
        std::vector<std::string> arguments;
    };
    const char* const hideterm = R"(C:\HTERM\HIDETERM.EXE)";
    const Case cases[] = {
        {R"(C:\HTERM\HIDETERM.EXE "RACEFEED")", hideterm, {"RACEFEED"}},
        {R"(  C:\HTERM\HIDETERM.EXE)", hideterm, {}},
        {R"("C:\Program Files\HTERM\HIDETERM.EXE" "RACEFEED")",
         R"(C:\Program Files\HTERM\HIDETERM.EXE)",
         {"RACEFEED"}},
        // The program as named, blanks and all: no word of its path becomes an argument.
        {R"(C:\Program Files\HTERM\HIDETERM.EXE RACEFEED x)",
         R"(C:\Program Files\HTERM\HIDETERM.EXE)",
         {"RACEFEED", "x"}},
        // A line that names another program first loses its first word.
        {R"(C:\Other\X.EXE a)", hideterm, {"a"}},
        {R"("C:\My Tools\X.EXE" a)", hideterm, {"a"}},
        {R"(C:\HTERM\HIDETERM.EXEX a)", hideterm, {"a"}},
        {R"(C:\HTERM\HIDETERM.EXE a\"b)", hideterm, {R"(a"b)"}},
        {R"(C:\HTERM\HIDETERM.EXE a\\"b c")", hideterm, {R"(a\b c)"}},
        {R"(C:\HTERM\HIDETERM.EXE a\\\"b)", hideterm, {R"(a\"b)"}},
        {R"(C:\HTERM\HIDETERM.EXE a\\b\ c)", hideterm, {R"(a\\b\)", "c"}},
        {R"(C:\HTERM\HIDETERM.EXE "a""b" c)", hideterm, {R"(a"b)", "c"}},
        {R"(C:\HTERM\HIDETERM.EXE "" x)", hideterm, {"", "x"}},
        {"C:\\HTERM\\HIDETERM.EXE \t x\ty  ", hideterm, {"x", "y"}},
        {R"(C:\HTERM\HIDETERM.EXE "a b)", hideterm, {"a b"}},
        {R"("C:\HTERM\HIDETERM.EXE"x)", hideterm, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(platform::wine::arguments_after_program(c.command_line, c.program), c.arguments);
    }
}

} // namespace
