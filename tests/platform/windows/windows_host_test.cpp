#include "platform/error.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/wide_text.h"
#include "support/child_processes.h"
#include "support/temp_system.h"
#include "support/windows_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

// What only the Windows host does, over the real system (under Wine, the run's temporary prefix);
// the host suite (platform/host_suite_test.cpp) holds what every host does.
namespace {

namespace fs = std::filesystem;
using platform::ErrorNumber;
using test_support::DriveKind;
using test_support::TempSystem;

// The folder of a drive that is not current is Windows' own record, whoever set it (the host
// suite holds what every host keeps of the current folders).
TEST(WindowsHostTest, TheCurrentFolderOfAnotherDriveIsWindowsOwnRecord) {
    TempSystem system;
    if (!system.can_make_drives())
        GTEST_SKIP() << "drives are made only on a Wine prefix";
    system.add_drive('d', DriveKind::Fixed);
    system.make_folders({R"(D:\sub\deep)"});
    system.set_current_folder(R"(D:\sub\deep)");
    system.set_current_folder(R"(C:\)");
    EXPECT_EQ(system.host().current_folder('d'), R"(D:\sub\deep)");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"=D:", L"D:\\sub"));
    EXPECT_EQ(system.host().current_folder('d'), R"(D:\sub)");
}

// The stand-in terminal records the command line it was handed and how its window is to show.
class WindowsStartTest : public ::testing::Test {
protected:
    void install(const std::string& windows_path) const {
        const fs::path path = system.host_path(windows_path);
        fs::create_directories(path.parent_path());
        // The copy fails if the file is already there, so a test installs each path once.
        fs::copy_file(test_support::stand_in_terminal(), path);
    }
    // Gives the lines that a started program left in its folder. A child that is still running may
    // not have written them yet, so that case gives a text that matches no expected record.
    std::vector<std::string> recorded(const std::string& folder) const {
        if (!test_support::no_child_left())
            return {"(a started program did not finish)"};
        return test_support::lines_of(system.host_path(folder + R"(\started.txt)"));
    }
    std::optional<platform::Error> error_of(const std::string& program,
                                            const std::string& command_line) const {
        try {
            system.host().start_program(program, command_line);
        } catch (const platform::Error& error) {
            return error;
        }
        return std::nullopt;
    }

    TempSystem system;
};

TEST_F(WindowsStartTest, TheProgramGetsTheCommandLineByteForByteAndAWindowShownNormally) {
    install(R"(C:\HTERM\HIDETERM.EXE)");
    install(R"(C:\秀Term\HIDETERM.EXE)");
    install(R"(C:\Rf Term\HIDETERM.EXE)");
    struct Case {
        const char* program;
        const char* line;
        const char* folder;
    };
    // Each row ends with the folder where the record must appear. The blanks, quotes and
    // backslashes of the third row have to arrive as they stand; splitting the line into arguments
    // and joining them again would lose them.
    const Case cases[] = {
        {R"(C:\HTERM\HIDETERM.EXE)", R"(C:\HTERM\HIDETERM.EXE "RACEFEED")", R"(C:\HTERM)"},
        {R"(C:\HTERM\\HIDETERM.EXE)", R"(C:\HTERM\\HIDETERM.EXE "RACEFEED")", R"(C:\HTERM)"},
        {R"(c:\hterm\hideterm.exe)", R"(c:\hterm\hideterm.exe   "RACE FEED" a\"b "" \\)", R"(C:\HTERM)"},
        {R"(C:\HTERM\HIDETERM.EXE)", R"("C:\HTERM\HIDETERM.EXE" "RACEFEED")", R"(C:\HTERM)"},
        {R"(C:\秀Term\HIDETERM.EXE)", R"(C:\秀Term\HIDETERM.EXE "RACEFEED")", R"(C:\秀Term)"},
        // Unquoted with a blank: Wine no longer puts quotes round a path it had to search for.
        {R"(C:\Rf Term\HIDETERM.EXE)", R"(C:\Rf Term\HIDETERM.EXE "RACEFEED")", R"(C:\Rf Term)"},
        // Named from the current folder (C:\), as Windows completes a file name.
        {R"(HTERM\HIDETERM.EXE)", R"(HTERM\HIDETERM.EXE "RACEFEED")", R"(C:\HTERM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Several rows share a folder, so old records are removed first; one left over could hide
        // a program that did not start.
        for (const char* folder : {R"(C:\HTERM)", R"(C:\秀Term)", R"(C:\Rf Term)"})
            system.remove(std::string(folder) + R"(\started.txt)");
        EXPECT_EQ(error_of(c.program, c.line), std::nullopt);
        // The line is recorded whole, with the program's own part; show 1 is SW_SHOWNORMAL.
        EXPECT_EQ(recorded(c.folder),
                  (std::vector<std::string>{"command line " + std::string(c.line), "show 1"}));
    }
}

// Windows tries the program of an unquoted line blank by blank, C:\Rf.exe before
// C:\Rf Term\HIDETERM.EXE: the program named is the only one that can start.
TEST_F(WindowsStartTest, OnlyTheProgramNamedStarts) {
    install(R"(C:\Rf.exe)");
    system.host_path(R"(C:\started.txt)"); // what the planted program would record, removed at the end
    const std::string line = R"(C:\Rf Term\HIDETERM.EXE "RACEFEED")";
    // The folder is there but the program is not, so a search blank by blank would end at
    // C:\Rf.exe; the host has to report the missing file instead.
    system.make_folders({R"(C:\Rf Term)"});
    const std::optional<platform::Error> missing = error_of(R"(C:\Rf Term\HIDETERM.EXE)", line);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number(), ErrorNumber::FileNotFound);

    install(R"(C:\Rf Term\HIDETERM.EXE)");
    EXPECT_EQ(error_of(R"(C:\Rf Term\HIDETERM.EXE)", line), std::nullopt);
    EXPECT_EQ(recorded(R"(C:\Rf Term)"), (std::vector<std::string>{"command line " + line, "show 1"}));
    // The argument "C:" makes the path C:\started.txt, and the check covers both starts above.
    EXPECT_TRUE(recorded("C:").empty()) << "C:\\Rf.exe started";
}

TEST_F(WindowsStartTest, AMissingProgramIsFileNotFoundAndStartsNothing) {
    install(R"(C:\HTERM\HIDETERM.EXE)");
    // A folder with a program's name: the path exists, yet there is nothing to start.
    system.make_folders({R"(C:\FOLDER\HIDETERM.EXE)"});
    for (const char* program : {R"(C:\HTERM\MISSING.EXE)", R"(C:\NOWHERE\HIDETERM.EXE)", R"(Q:\HIDETERM.EXE)",
                                R"(\HIDETERM.EXE)", R"(C:\FOLDER\HIDETERM.EXE)"}) {
        const std::optional<platform::Error> error =
            error_of(program, std::string(program) + R"( "RACEFEED")");
        ASSERT_TRUE(error) << program;
        EXPECT_EQ(error->number(), ErrorNumber::FileNotFound) << program;
        EXPECT_STREQ(error->what(), platform::file_not_found().what()) << program;
    }
    // The installed program would have left a record here if one of these paths had been led to
    // it.
    EXPECT_TRUE(recorded(R"(C:\HTERM)").empty());
}

// What Windows says about a file that is no program, in its own words.
std::string windows_text_of(DWORD error) {
    wchar_t buffer[1024] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          error, 0, buffer, 1024, nullptr);
    std::string text = platform::windows_common::to_utf8(std::wstring_view(buffer, length));
    // Cuts the text at the first insert mark, such as %1, or line break. The call above leaves
    // such marks unfilled, so only the words before them can be looked for in the host's message.
    return text.substr(0, text.find_first_of("%\r\n"));
}

TEST_F(WindowsStartTest, AnyOtherFailureSaysWhyInWindowsOwnWords) {
    // The file exists, so the search for it succeeds and it is the start itself that fails.
    system.write_file(R"(C:\HTERM\HIDETERM.EXE)", "MZ\x90");
    const std::optional<platform::Error> error =
        error_of(R"(C:\HTERM\HIDETERM.EXE)", R"(C:\HTERM\HIDETERM.EXE "RACEFEED")");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), ErrorNumber::ProcessStartFailed);
    const std::string message = error->what();
    EXPECT_TRUE(message.starts_with("HIDETERM.EXE を起動できませんでした。")) << message;
    // An empty text is found in any message, so without this the next check could pass and prove
    // nothing.
    ASSERT_FALSE(windows_text_of(ERROR_BAD_EXE_FORMAT).empty());
    EXPECT_NE(message.find(windows_text_of(ERROR_BAD_EXE_FORMAT)), std::string::npos) << message;
    // 193 is the value of ERROR_BAD_EXE_FORMAT, the same error whose text is looked for above.
    EXPECT_TRUE(message.ends_with("（エラー番号 193）")) << message;
}

} // namespace
