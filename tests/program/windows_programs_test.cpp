// racefeed.com and racefeed.exe as a user meets them on Windows: the console companion that
// cmd.exe finds for the name racefeed in the folder holding both, printing on a console and into
// redirected output, and the window program started with no console at all, as Task Scheduler
// starts it. Both work on the system's own Windows directory, as for a user: its RACEFEED.INI
// and Hideterm.INI are the test's, written and removed by it, and it does not run where either
// is there already.

#include "platform/encoding.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/wide_text.h"
#include "platform/windows_image.h"
#include "support/child_processes.h"
#include "support/files.h"
#include "support/temp_system.h"
#include "support/windows_programs.h"
#include "system_profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::windows_common::to_utf8;
using test_support::read_file;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* usage = "Usage: racefeed [--list | --connect | --help | --version]";
// What --list prints for the sample profiles (tools/sample_profile.cpp), as on Linux.
const std::vector<std::string> sample_lines = {
    "騎手（現役）",
    "特別登録馬（競走馬）",
    "出馬表　　　　  東京  最新",
    "出馬表　　　　  東京  96-08-31以降03日分",
    "成績　　　　　  一括  １前",
    "票数　　　　　  中山  97-01-05以降02日分",
    "競走馬＋出馬表  札幌  最新",
    "競走馬＋出馬表  札幌  １前",
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

using program_tests::programs_folder;
using program_tests::SystemProfiles;
using test_support::Finished;
using test_support::FoundWindow;
using test_support::racefeed_window;
using test_support::Started;
using test_support::wait_for;
using test_support::window_text;

std::unique_ptr<Started> start(std::wstring command_line, STARTUPINFOW startup, bool inherit_handles,
                               DWORD flags = 0) {
    return test_support::start(std::move(command_line), programs_folder(), startup, inherit_handles, flags);
}

Finished run_redirected(const std::wstring& command_line, const fs::path& scratch,
                        DWORD flags = CREATE_NO_WINDOW) {
    return test_support::run_redirected(command_line, programs_folder(), scratch, flags);
}

// A console with no window, held open by a program waiting on it, that this process is attached
// to while the object lives: the programs it runs there print on it, and the test reads the
// characters back from its screen.
class HeadlessConsole {
public:
    HeadlessConsole() : m_holder(start(L"cmd.exe /c pause >nul", {}, false, CREATE_NO_WINDOW)) {
        FreeConsole();
        for (int tries = 0; !AttachConsole(m_holder->id()); ++tries) {
            if (tries == 200)
                throw std::runtime_error("cannot attach to the console");
            std::this_thread::sleep_for(50ms);
        }
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        m_output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr);
        m_input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, OPEN_EXISTING, 0, nullptr);
    }
    ~HeadlessConsole() {
        CloseHandle(m_output);
        CloseHandle(m_input);
        FreeConsole();
    }
    HeadlessConsole(const HeadlessConsole&) = delete;
    HeadlessConsole& operator=(const HeadlessConsole&) = delete;

    // Runs a command line in the programs' folder on this console, its standard handles the
    // console's, and waits for it to end; whether it did within 30 s.
    bool run(const std::wstring& command_line) const {
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = m_input;
        startup.hStdOutput = m_output;
        startup.hStdError = m_output;
        return start(command_line, startup, true)->status(30s).has_value();
    }

    // The lines on the screen up to the cursor, each without its trailing blanks; the screen is
    // empty afterwards.
    std::vector<std::string> take_screen() const {
        CONSOLE_SCREEN_BUFFER_INFO screen{};
        GetConsoleScreenBufferInfo(m_output, &screen);
        std::vector<std::string> lines;
        for (SHORT row = 0; row <= screen.dwCursorPosition.Y; ++row) {
            std::wstring line(static_cast<std::size_t>(screen.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(m_output, line.data(), static_cast<DWORD>(line.size()), {0, row},
                                        &read);
            line.resize(read);
            line.erase(line.find_last_not_of(L' ') + 1);
            lines.push_back(to_utf8(line));
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        DWORD written = 0;
        FillConsoleOutputCharacterW(m_output, L' ', static_cast<DWORD>(screen.dwSize.X * screen.dwSize.Y),
                                    {0, 0}, &written);
        SetConsoleCursorPosition(m_output, {0, 0});
        return lines;
    }

private:
    std::unique_ptr<Started> m_holder;
    HANDLE m_output = INVALID_HANDLE_VALUE;
    HANDLE m_input = INVALID_HANDLE_VALUE;
};

// The PE subsystem a program file asks for: IMAGE_SUBSYSTEM_WINDOWS_CUI (a console) or _GUI.
std::uint16_t pe_subsystem(const fs::path& program) {
    const std::string bytes = read_file(program);
    const auto number = [&](std::size_t offset, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
        return value;
    };
    if (bytes.substr(0, 2) != "MZ")
        return 0;
    const std::size_t header = number(0x3C, 4);
    if (bytes.substr(header, 4) != std::string("PE\0\0", 4))
        return 0;
    // The optional header follows the four-byte signature and the 20-byte file header; its
    // Subsystem field lies at offset 68 in both the 32- and the 64-bit form.
    return static_cast<std::uint16_t>(number(header + 4 + 20 + 68, 2));
}

class WindowsProgramsTest : public ::testing::Test {
protected:
    // Folders on C: the test makes (C:\DL, C:\HTERM) and a scratch folder of its own.
    test_support::TempSystem system;
    fs::path scratch = system.windows_directory();
    SystemProfiles profiles;
};

TEST(WindowsProgramsFilesTest, TheCompanionBesideTheWindowProgramIsAConsoleProgram) {
    const fs::path folder = programs_folder();
    EXPECT_EQ(pe_subsystem(folder / "racefeed.com"), IMAGE_SUBSYSTEM_WINDOWS_CUI);
    EXPECT_EQ(pe_subsystem(folder / "racefeed.exe"), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Both programs name their execution level, so that Windows virtualizes neither (the 32-bit
// ones would be otherwise) and both see the profile where the terminal does. A program without
// a manifest, as the terminal is, is virtualized where it is a 32-bit one: the images the
// toolchain makes, read as Windows reads them, on a Windows that virtualizes the user.
TEST(WindowsProgramsFilesTest, NeitherProgramIsVirtualizedAsALegacyTerminalWouldBe) {
    const platform::WindowsHost host(fs::temp_directory_path(),
                                     {{true, 1, 1}, "C:\\users\\u\\AppData\\Local"});
    const bool bits32 = sizeof(void*) == 4;
    for (const char* name : {"racefeed.exe", "racefeed.com"}) {
        SCOPED_TRACE(name);
        const fs::path program = programs_folder() / name;
        const platform::ProgramImage image = platform::read_program_image(read_file(program));
        EXPECT_EQ(image.kind,
                  bits32 ? platform::ProgramImage::Kind::Bits32 : platform::ProgramImage::Kind::Bits64);
        ASSERT_TRUE(image.manifest);
        EXPECT_TRUE(platform::names_execution_level(*image.manifest));
        EXPECT_FALSE(host.virtualizes(to_utf8(program.wstring())));
    }
    EXPECT_EQ(host.virtualizes(to_utf8(test_support::stand_in_terminal().wstring())), bits32);
}

TEST_F(WindowsProgramsTest, CmdRunsTheCompanionForRacefeedWhichPrintsOnTheConsoleWithItsStatus) {
    struct Case {
        const char* name;
        bool racefeed_ini;
        const wchar_t* arguments;
        std::vector<std::string> screen; // ERRORLEVEL=… follows
        int status;
    };
    const Case cases[] = {
        {"the reservation list", true, L"--list", sample_lines, 0},
        {"no RACEFEED.INI", false, L"--list", {"RACEFEED: RACEFEED.INIが正常に読み込めませんでした"}, 1},
        {"an unknown option", true, L"--bogus", {"racefeed: unknown argument '--bogus'", usage}, 2},
    };
    const HeadlessConsole console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profiles.write_samples();
        if (!c.racefeed_ini)
            profiles.remove("RACEFEED.INI");
        const std::string before = profiles.bytes();
        // Expanded once racefeed has ended, as a batch file's next line would be.
        ASSERT_TRUE(console.run(std::wstring(L"cmd.exe /v:on /c \"racefeed ") + c.arguments +
                                L" & echo ERRORLEVEL=!ERRORLEVEL!\""));
        std::vector<std::string> screen = c.screen;
        screen.push_back("ERRORLEVEL=" + std::to_string(c.status));
        EXPECT_EQ(console.take_screen(), screen);
        EXPECT_EQ(profiles.bytes(), before);
    }
}

TEST_F(WindowsProgramsTest, RedirectedTheCompanionWritesTheConsolesCodePageOrUtf8WithoutAConsole) {
    struct Case {
        const char* name;
        std::wstring command_line;
        DWORD flags;
        ::testing::Matcher<std::string> out;
    };
    const std::string list = joined(sample_lines);
    const Case cases[] = {
        {"a Japanese console", L"cmd.exe /c \"chcp 932 >nul & racefeed --list\"", CREATE_NO_WINDOW,
         platform::utf8_to_cp932(list)},
        {"a UTF-8 console", L"cmd.exe /c \"chcp 65001 >nul & racefeed --list\"", CREATE_NO_WINDOW, list},
        {"no console", L"\"" + (programs_folder() / "racefeed.com").wstring() + L"\" --list",
         DETACHED_PROCESS, list},
        // The host's words are Windows': where the profiles are, and nothing of Wine.
        {"the help", L"cmd.exe /c \"chcp 65001 >nul & racefeed --help\"", CREATE_NO_WINDOW,
         AllOf(HasSubstr("%WINDIR%\\RACEFEED.INI"), HasSubstr("%WINDIR%\\Hideterm.INI"),
               HasSubstr("%LOCALAPPDATA%\\VirtualStore\\Windows"), HasSubstr("racefeed.com"),
               Not(HasSubstr("WINE")), Not(HasSubstr("Wine")))},
    };
    profiles.write_samples();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = run_redirected(c.command_line, scratch, c.flags);
        EXPECT_EQ(run.status, 0u);
        EXPECT_THAT(run.out, c.out);
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(WindowsProgramsTest, WithoutAnOptionTheCompanionStartsTheWindowProgramAndReturnsAtOnce) {
    system.make_folders({"C:\\DL"});
    profiles.write_samples();
    const Finished run = run_redirected(L"cmd.exe /c racefeed", scratch);
    // cmd.exe waits for what it ran: a window program run in its place would keep it waiting
    // until its window closed.
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out + run.errors, "");

    // The window program beside it, found by its file, shows its main window and runs on.
    const fs::path window_program = programs_folder() / "racefeed.exe";
    const FoundWindow shown = wait_for([] { return racefeed_window(0, nullptr); }, [] { return false; });
    const HWND window = shown.window;
    ASSERT_NE(window, nullptr) << "no window titled RACEFEED showed";
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shown.process);
    ASSERT_NE(process, nullptr);
    std::wstring image(MAX_PATH, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    QueryFullProcessImageNameW(process, 0, image.data(), &length);
    image.resize(length);
    EXPECT_TRUE(fs::equivalent(fs::path(image), window_program)) << to_utf8(image);

    // Closed as its close box closes it, it ends with status 0.
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD status = 255;
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    GetExitCodeProcess(process, &status);
    EXPECT_EQ(status, 0u);
    CloseHandle(process);
}

TEST_F(WindowsProgramsTest, WithNoConsoleTheWindowProgramShowsAFailedConnectInItsMessageBox) {
    struct Case {
        const char* name;
        bool racefeed_ini;
        bool terminal;
        std::optional<std::string> message; // std::nullopt: the terminal is started, nothing shown
        DWORD status;
    };
    const Case cases[] = {
        {"no terminal in its folder", true, false, "秀Termが存在しません", 1},
        {"no RACEFEED.INI", false, false, "RACEFEED.INIが正常に読み込めませんでした", 1},
        {"the terminal started", true, true, std::nullopt, 0},
    };
    system.make_folders({"C:\\HTERM"});
    const fs::path terminal = system.host_path("C:\\HTERM\\HIDETERM.EXE");
    const fs::path record = system.host_path("C:\\HTERM\\started.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profiles.write_samples();
        if (!c.racefeed_ini)
            profiles.remove("RACEFEED.INI");
        if (c.terminal)
            fs::copy_file(test_support::stand_in_terminal(), terminal, fs::copy_options::overwrite_existing);

        // As Task Scheduler starts it: no console, no standard handles.
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;
        const auto program =
            start(L"\"" + (programs_folder() / "racefeed.exe").wstring() + L"\" --connect", startup, false);
        const HWND box = wait_for([&] { return racefeed_window(program->id(), L"#32770"); },
                                  [&] { return program->status(0ms).has_value(); })
                             .window;
        if (c.message) {
            ASSERT_NE(box, nullptr) << "no message box showed";
            EXPECT_EQ(window_text(GetDlgItem(box, 0xFFFF)), *c.message);
            // The program waits for the user until OK is pressed.
            EXPECT_FALSE(program->status(500ms));
            SetForegroundWindow(box);
            test_support::click_on_screen(GetDlgItem(box, IDOK));
        } else {
            EXPECT_EQ(box, nullptr) << window_text(GetDlgItem(box, 0xFFFF));
            // Started, not waited for: the record comes a little later.
            for (int tries = 0; tries < 100 && test_support::lines_of(record).size() < 2; ++tries)
                std::this_thread::sleep_for(100ms);
            EXPECT_EQ(
                test_support::lines_of(record),
                std::vector<std::string>({"command line C:\\HTERM\\HIDETERM.EXE \"RACEFEED\"", "show 1"}));
        }
        EXPECT_EQ(program->status(30s), c.status);
    }
}

} // namespace
