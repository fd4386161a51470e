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

// The Windows host over the real system (under Wine, the run's temporary prefix).
namespace {

namespace fs = std::filesystem;
using platform::ErrorNumber;
using test_support::DriveKind;
using test_support::TempSystem;

// Drives a:, d: and e: serve as a removable drive, a labelled fixed one and one without a disk; c:
// is the system's own.
class WindowsHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!system.can_make_drives())
            GTEST_SKIP() << "drives are made only on a Wine prefix";
        system.add_drive('a', DriveKind::Removable, "FLOPPY");
        system.add_drive('d', DriveKind::Fixed, "競馬データ");
        system.add_drive('e', DriveKind::NoDisk);
    }

    // Turns the exception into a value, with nothing for success, so that a row of a table can be
    // checked with one comparison.
    std::optional<ErrorNumber> error_of_setting(const std::string& windows_path) {
        try {
            system.set_current_folder(windows_path);
        } catch (const platform::Error& error) {
            return error.number();
        }
        return std::nullopt;
    }

    TempSystem system;
    // Refers to the host of system, so system has to be declared first.
    platform::Host& host = system.host();
};

TEST_F(WindowsHostTest, DrivesComeInLetterOrderWithTheirKindReadinessAndLabel) {
    std::vector<platform::Drive> drives;
    // Drives that the system already has besides these are left out, so the letters expected below
    // do not depend on them.
    for (const platform::Drive& drive : host.drives())
        if (std::find(system.other_drives().begin(), system.other_drives().end(), drive.letter) ==
            system.other_drives().end())
            drives.push_back(drive);
    std::string letters;
    for (const platform::Drive& drive : drives)
        letters += drive.letter;
    // Stops the test unless exactly these four drives are there, since the next line indexes them.
    ASSERT_EQ(letters, "acde");

    const platform::Drive &a = drives[0], &c = drives[1], &d = drives[2], &e = drives[3];
    EXPECT_TRUE(a.removable);
    EXPECT_TRUE(a.ready);
    EXPECT_TRUE(c.ready);
    EXPECT_FALSE(c.removable);
    EXPECT_TRUE(d.ready);
    EXPECT_EQ(d.label, "競馬データ");
    EXPECT_FALSE(e.ready);
    EXPECT_EQ(e.label, "");

    ASSERT_TRUE(host.drive('D'));
    EXPECT_EQ(host.drive('D')->letter, 'd');
    EXPECT_EQ(host.drive('D')->label, "競馬データ");
    EXPECT_FALSE(host.drive('e')->ready);
    // A letter without a drive and a character that is no letter both give nothing, unlike e:,
    // which is a drive that is not ready.
    EXPECT_FALSE(host.drive('q'));
    EXPECT_FALSE(host.drive('1'));
}

TEST_F(WindowsHostTest, ExistingFolderIsSpelledAsOnDisk) {
    system.make_folders({R"(C:\dl\Hyo)", R"(C:\競馬\表)", R"(D:\JRA)"});
    system.write_file(R"(C:\dl\file.txt)", "");
    struct Case {
        const char* asked;
        std::optional<std::string> found;
    };
    // H* would match Hyo in a wildcard search, so finding nothing shows that the path is taken
    // literally. C: alone means the current folder of that drive, here the root. A bare DL gives
    // nothing, although C:\dl exists and the current folder is above it.
    const Case cases[] = {
        {R"(C:\DL\HYO)", R"(C:\dl\Hyo)"},
        {R"(c:/dl/hyo/)", R"(C:\dl\Hyo)"},
        {R"(C:\\DL\\\\HYO)", R"(C:\dl\Hyo)"},
        {R"(C:\DL\.\HYO\..\HYO)", R"(C:\dl\Hyo)"},
        {R"(C:\競馬\表)", R"(C:\競馬\表)"},
        {R"(d:\jra)", R"(D:\JRA)"},
        {"C:", R"(C:\)"},
        {R"(C:\DL\NEW)", std::nullopt},
        {R"(C:\DL\file.txt)", std::nullopt},
        {R"(C:\DL\H*)", std::nullopt},
        {R"(E:\)", std::nullopt},
        {R"(Q:\DL)", std::nullopt},
        {"DL", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.existing_folder(c.asked), c.found) << c.asked;
}

TEST_F(WindowsHostTest, SubfoldersLeaveOutFilesAndHiddenFolders) {
    system.make_folders({R"(C:\DL\HYO)", R"(C:\DL\beta)", R"(C:\DL\競馬表)", R"(C:\DL\secret)"});
    system.hide(R"(C:\DL\secret)");
    system.write_file(R"(C:\DL\file.txt)", "");
    // The order is not under test, so the names are sorted here, by bytes: HYO comes before beta.
    std::vector<std::string> names = host.subfolders(R"(c:\dl\)");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HYO", "beta", "競馬表"}));
    EXPECT_TRUE(host.subfolders(R"(C:\DL\HYO)").empty());
    EXPECT_TRUE(host.subfolders(R"(C:\NOWHERE)").empty());
}

TEST_F(WindowsHostTest, CurrentFolderIsThePerDriveFolderWindowsKeeps) {
    system.make_folders({R"(C:\DL)", R"(D:\sub\deep)"});
    EXPECT_EQ(host.current_folder('c'), R"(C:\)");
    EXPECT_EQ(host.current_folder('D'), R"(D:\)");
    EXPECT_EQ(host.current_drive(), 'c');

    system.set_current_folder(R"(d:\sub\\Deep\)");
    // The folder was made as deep, so the current folder keeps the case it was set with, while the
    // drive letter is raised and the extra backslashes go.
    EXPECT_EQ(host.current_folder('d'), R"(D:\sub\Deep)");
    EXPECT_EQ(host.current_drive(), 'd');
    EXPECT_EQ(host.current_folder('c'), R"(C:\)");

    system.set_current_folder(R"(C:\DL)");
    EXPECT_EQ(host.current_folder('c'), R"(C:\DL)");
    EXPECT_EQ(host.current_folder('d'), R"(D:\sub\Deep)"); // kept while c: is current
    EXPECT_EQ(host.current_drive(), 'c');

    // The folder of a drive that is not current is Windows' own record, whoever set it.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"=D:", L"D:\\sub"));
    // c: is current here, so the answer for d: has to come from the environment variable =D:,
    // where Windows keeps that drive's folder, and not from a value the host remembered when it
    // was set.
    EXPECT_EQ(host.current_folder('d'), R"(D:\sub)");
}

TEST_F(WindowsHostTest, SettingACurrentFolderThatCannotBeOpenedChangesNothing) {
    system.make_folders({R"(C:\DL)"});
    system.set_current_folder(R"(C:\DL)");
    struct Case {
        const char* path;
        ErrorNumber number;
    };
    const Case cases[] = {
        {R"(Q:\DL)", ErrorNumber::DeviceUnavailable},
        {R"(E:\)", ErrorNumber::DeviceUnavailable},
        {R"(C:\NOWHERE)", ErrorNumber::PathNotFound},
        {"DL", ErrorNumber::PathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of_setting(c.path), c.number) << c.path;
        // Folder and drive are both looked at after each failure, since a change made by half,
        // such as the drive alone, would show here.
        EXPECT_EQ(host.current_folder('c'), R"(C:\DL)") << c.path;
        EXPECT_EQ(host.current_drive(), 'c') << c.path;
    }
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
