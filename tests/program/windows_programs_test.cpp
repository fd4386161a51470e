// racefeed.com and racefeed.exe as a user meets them on Windows: the console companion that
// cmd.exe finds for the name racefeed in the folder holding both, printing on a console and into
// redirected output, and the window program started with no console at all, as Task Scheduler
// starts it. Both work on the system's own Windows directory, as for a user: its RACEFEED.INI
// and Hideterm.INI are the test's, written and removed by it, and it does not run where either
// is there already.

#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/error_text.h"
#include "platform/windows_common/wide_text.h"
#include "platform/windows_image.h"
#include "support/child_processes.h"
#include "support/console_columns.h"
#include "support/files.h"
#include "support/reset_values.h"
#include "support/sample_profile.h"
#include "support/temp_system.h"
#include "support/windows_programs.h"
#include "system_profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <taskschd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
using ::testing::StartsWith;

const std::vector<std::string> usage = {
    "Usage: racefeed [--list | --connect | --help | --version]",
    "       racefeed CHANGE... [--connect]",
    "CHANGE is one of --reserve KIND COURSE CHOICE..., --reserve PERSONNEL,",
    "--cancel KIND [COURSE], --cancel PERSONNEL and --clear.",
};
// What --list prints for the sample profiles (support/sample_profile.cpp), as on Linux.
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

// The lines as a Windows text file holds them.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

using program_tests::programs_folder;
using program_tests::SystemProfiles;
using test_support::Finished;
using test_support::FoundWindow;
using test_support::Output;
using test_support::racefeed_window;
using test_support::Started;
using test_support::wait_for;
using test_support::window_text;

std::unique_ptr<Started> start(std::wstring command_line, STARTUPINFOW startup, bool inherit_handles,
                               DWORD flags = 0) {
    return test_support::start(std::move(command_line), programs_folder(), startup, inherit_handles, flags);
}

Finished run_redirected(const std::wstring& command_line, const fs::path& scratch,
                        DWORD flags = CREATE_NO_WINDOW, Output output = Output::File) {
    return test_support::run_redirected(command_line, programs_folder(), scratch, flags, output);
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
    const platform::windows::WindowsHost host(fs::temp_directory_path(),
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

// The task file beside the programs: its text, and the task Task Scheduler's own parser makes of
// it (ITaskDefinition::put_XmlText), which must take it.
class TaskFile {
public:
    TaskFile() {
        const std::string bytes = read_file(programs_folder() / "racefeed-task.xml");
        if (bytes.substr(0, 2) != "\xFF\xFE")
            throw std::runtime_error("racefeed-task.xml is not UTF-16 with its mark");
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        m_text = to_utf8(text);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ITaskService* service = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                    reinterpret_cast<void**>(&service))))
            throw std::runtime_error("no Task Scheduler");
        const VARIANT none{};
        const HRESULT connected = service->Connect(none, none, none, none);
        const HRESULT made = SUCCEEDED(connected) ? service->NewTask(0, &m_task) : connected;
        service->Release();
        if (FAILED(made))
            throw std::runtime_error("no task from Task Scheduler");
        BSTR xml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        m_read = m_task->put_XmlText(xml);
        SysFreeString(xml);
    }
    ~TaskFile() {
        if (m_task)
            m_task->Release();
        CoUninitialize();
    }
    TaskFile(const TaskFile&) = delete;
    TaskFile& operator=(const TaskFile&) = delete;

    HRESULT read() const { return m_read; }
    ITaskDefinition& task() const { return *m_task; }
    // What the first element `name` holds, as written; "" when there is none.
    std::string element(const std::string& name) const {
        const std::size_t open = m_text.find("<" + name + ">");
        const std::size_t close = m_text.find("</" + name + ">");
        if (open == std::string::npos || close == std::string::npos || close < open)
            return {};
        return m_text.substr(open + name.size() + 2, close - open - name.size() - 2);
    }

private:
    std::string m_text;
    ITaskDefinition* m_task = nullptr;
    HRESULT m_read = E_FAIL;
};

// Under Wine, Task Scheduler reads the settings back but not yet the principal, the triggers or
// the actions: those are read from the text.
TEST(WindowsProgramsFilesTest, TaskSchedulerTakesTheTaskFileAWeeklyReserveThenConnect) {
    const TaskFile file;
    ASSERT_EQ(file.read(), S_OK);
    ITaskSettings* settings = nullptr;
    ASSERT_EQ(file.task().get_Settings(&settings), S_OK);
    VARIANT_BOOL when_available = VARIANT_FALSE, no_battery = VARIANT_TRUE, stop_on_battery = VARIANT_TRUE;
    settings->get_StartWhenAvailable(&when_available);
    settings->get_DisallowStartIfOnBatteries(&no_battery);
    settings->get_StopIfGoingOnBatteries(&stop_on_battery);
    settings->Release();
    EXPECT_EQ(when_available, VARIANT_TRUE) << "a missed start is not made up";
    EXPECT_EQ(no_battery, VARIANT_FALSE) << "it does not start on battery";
    EXPECT_EQ(stop_on_battery, VARIANT_FALSE) << "it stops on battery";

    // The terminal's window needs the desktop of the user logged on.
    EXPECT_EQ(file.element("LogonType"), "InteractiveToken");
    EXPECT_EQ(file.element("StartBoundary"), "2025-01-04T06:00:00"); // a Saturday, local time
    EXPECT_EQ(file.element("DaysOfWeek"), "\r\n          <Saturday />\r\n        ");
    const std::string program_files = sizeof(void*) == 8 ? "C:\\Program Files" : "C:\\Program Files (x86)";
    EXPECT_EQ(file.element("Command"), program_files + "\\RACEFEED\\racefeed.exe");
    EXPECT_EQ(file.element("Arguments"), "--clear --reserve DEN ALL latest --connect");
}

// What the task runs, run here through racefeed.com, which takes the same command line.
TEST_F(WindowsProgramsTest, TheTaskFilesCommandReservesThenStartsTheTerminal) {
    const TaskFile file;
    system.make_folders({"C:\\HTERM"});
    fs::copy_file(test_support::stand_in_terminal(), system.host_path("C:\\HTERM\\HIDETERM.EXE"));
    profiles.write_samples();
    const Finished run = run_redirected(L"\"" + (programs_folder() / "racefeed.com").wstring() + L"\" " +
                                            platform::windows_common::to_wide(file.element("Arguments")),
                                        scratch, DETACHED_PROCESS);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, "出馬表　　　　  一括  最新\r\n");
    EXPECT_EQ(run.errors, "");
    const fs::path record = system.host_path("C:\\HTERM\\started.txt");
    for (int tries = 0; tries < 100 && test_support::lines_of(record).size() < 2; ++tries)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(test_support::lines_of(record),
              std::vector<std::string>({"command line C:\\HTERM\\HIDETERM.EXE \"RACEFEED\"", "show 1"}));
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
        {"an unknown option",
         true,
         L"--bogus",
         {"racefeed: unknown argument '--bogus'", usage[0], usage[1], usage[2], usage[3]},
         2},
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

// Every line of `text` ends in CR LF.
bool lines_end_in_crlf(const std::string& text) {
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        if (i == 0 || text[i - 1] != '\r')
            return false;
    return !text.empty() && text.back() == '\n';
}

// The programs speak the system's UI language as this one has it: Wine takes it from the locale,
// which the suite runs once more as Japanese (LC_ALL=ja_JP.UTF-8) for this test.
TEST_F(WindowsProgramsTest, TheHelpAndMessagesSpeakTheUILanguageInLinesOf79Columns) {
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    const char* locale = std::getenv("LC_ALL");
    if (locale && std::string_view(locale).starts_with("ja")) {
        ASSERT_TRUE(japanese) << "LC_ALL=" << locale << " gave no Japanese UI language";
    }
    profiles.write_samples();

    const Finished help = run_redirected(L"cmd.exe /c \"chcp 65001 >nul & racefeed --help\"", scratch);
    EXPECT_EQ(help.status, 0u);
    EXPECT_THAT(help.out, AllOf(StartsWith(japanese ? "使い方: racefeed" : "Usage: racefeed"),
                                HasSubstr(japanese ? "ファイル: %WINDIR%\\RACEFEED.INI"
                                                   : "Files: %WINDIR%\\RACEFEED.INI"),
                                HasSubstr("racefeed --clear --reserve DEN ALL latest --connect")));
    EXPECT_TRUE(lines_end_in_crlf(help.out));
    EXPECT_EQ(test_support::lines_wider_than(help.out, 79), std::vector<std::string>{});

    const Finished wrong = run_redirected(
        L"cmd.exe /c \"chcp 65001 >nul & racefeed --reserve 出馬表 東京 96-02-30+1\"", scratch);
    EXPECT_EQ(wrong.status, 2u);
    EXPECT_THAT(wrong.errors,
                StartsWith(japanese ? "racefeed: 出馬表 東京: 正しい日付を入力してください: 96-02-30"
                                    : "racefeed: 出馬表 東京: enter a correct date: '96-02-30'"));
}

// The words of each command line are Japanese, in a process whose ANSI code page (1252) has none
// of them: they must come from the wide command line. RACEFEED.INI must then hold the sample
// profile with the values listed written over it, or be as it was.
TEST_F(WindowsProgramsTest, TheCompanionTakesJapaneseWordsAndChangesTheReservationsInOneStep) {
    using Values = std::vector<std::array<std::string, 3>>;
    const Values cleared = test_support::reset_values();
    std::string wrong_date = "racefeed: 出馬表 東京: enter a correct date: '97-02-30' (YY-MM-DD)\r\n";
    for (const std::string& line : usage)
        wrong_date += line + "\r\n";
    const std::wstring companion = L"\"" + (programs_folder() / "racefeed.com").wstring() + L"\"";
    struct Case {
        const char* name;
        std::wstring command_line;
        DWORD flags;
        DWORD status;
        Values written;
        ::testing::Matcher<std::string> out;
        ::testing::Matcher<std::string> errors;
        bool read_only = false; // RACEFEED.INI
    };
    const Case cases[] = {
        {"three choices for one course, typed in cmd",
         L"cmd.exe /c \"chcp 65001 >nul & racefeed --reserve 出馬表 札幌 latest １前 96-08-31+3\"",
         CREATE_NO_WINDOW,
         0,
         {{"出馬表", "札幌", "11196-08-3103"}},
         AllOf(HasSubstr("騎手（現役）\r\n"), HasSubstr("出馬表　　　　  札幌  96-08-31以降03日分\r\n")),
         ""},
        {"every course of a kind off",
         L"cmd.exe /c \"chcp 65001 >nul & racefeed --cancel 競走馬＋出馬表\"",
         CREATE_NO_WINDOW,
         0,
         {{"競走馬＋出馬表", "札幌", "00000-00-0000"}},
         AllOf(HasSubstr("出馬表　　　　  東京  最新\r\n"), Not(HasSubstr("競走馬＋出馬表"))),
         ""},
        {"personnel, with no console",
         companion + L" --reserve 調教師 --cancel 騎手",
         DETACHED_PROCESS,
         0,
         {{"調教師", "DOWNLOAD", "1"}, {"騎手", "DOWNLOAD", "0"}},
         StartsWith("調教師（現役）\r\n特別登録馬（競走馬）\r\n出馬表"),
         ""},
        {"everything off", L"cmd.exe /c \"racefeed --clear\"", CREATE_NO_WINDOW, 0, cleared, std::string(),
         ""},
        {"a wrong date: nothing",
         L"cmd.exe /c \"chcp 65001 >nul & racefeed --reserve 出馬表 東京 97-02-30+1 --connect\"",
         CREATE_NO_WINDOW,
         2,
         {},
         std::string(),
         wrong_date},
        {"a read-only profile: nothing, told as the window tells it",
         L"cmd.exe /c \"chcp 65001 >nul & racefeed --reserve 出馬表 東京 latest\"",
         CREATE_NO_WINDOW,
         1,
         {},
         std::string(),
         AllOf(
             StartsWith("RACEFEED: RACEFEED.INIに書き込めなかったため、変更は保存されていません。\r\n"
                        "ファイル: "),
             HasSubstr("RACEFEED.INI\r\n理由: " + platform::windows_common::error_text(ERROR_ACCESS_DENIED))),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profiles.write_samples();
        const std::string before = profiles.bytes();
        const fs::path expected = scratch / "expected";
        fs::create_directories(expected);
        test_support::write_sample_profiles(expected, "C:\\DL");
        platform::ProfileStore store(expected);
        for (const auto& [section, key, value] : c.written)
            store.write("RACEFEED.INI", section, key, value);

        const fs::path file = platform::windows::WindowsHost().windows_directory() / "RACEFEED.INI";
        if (c.read_only)
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
        const Finished run = run_redirected(c.command_line, scratch, c.flags);
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.out, c.out);
        EXPECT_THAT(run.errors, c.errors);
        if (c.status == 0)
            EXPECT_EQ(read_file(platform::windows::WindowsHost().windows_directory() / "RACEFEED.INI"),
                      read_file(expected / "RACEFEED.INI"));
        else
            EXPECT_EQ(profiles.bytes(), before);
    }
}

TEST_F(WindowsProgramsTest, OutputThatCannotBeWrittenIsAFailureTold) {
    profiles.write_samples();
    for (const char* program : {"racefeed.com", "racefeed.exe"}) {
        for (const wchar_t* arguments : {L"--list", L"--help"}) {
            SCOPED_TRACE(std::string(program) + " " + to_utf8(arguments));
            const Finished run =
                run_redirected(L"\"" + (programs_folder() / program).wstring() + L"\" " + arguments, scratch,
                               CREATE_NO_WINDOW, Output::ClosedPipe);
            EXPECT_EQ(run.status, 1u);
            EXPECT_THAT(run.errors, StartsWith("racefeed: the output could not be written: "));
            // One line, with Windows' own reason in it.
            EXPECT_EQ(run.errors.find("\r\n"), run.errors.size() - 2);
            EXPECT_GT(run.errors.size(),
                      std::string("racefeed: the output could not be written: \r\n").size());
        }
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
        const wchar_t* arguments;
        std::optional<std::string> message; // std::nullopt: the terminal is started, nothing shown
        DWORD status;
    };
    std::string wrong_date = "racefeed: 出馬表 東京: enter a correct date: '97-02-30' (YY-MM-DD)";
    for (const std::string& line : usage)
        wrong_date += "\r\n" + line;
    const Case cases[] = {
        {"no terminal in its folder", true, false, L"--connect", "秀Termが存在しません", 1},
        {"no RACEFEED.INI", false, false, L"--connect", "RACEFEED.INIが正常に読み込めませんでした", 1},
        {"the terminal started", true, true, L"--connect", std::nullopt, 0},
        {"a change it cannot make", true, true, L"--reserve 出馬表 東京 97-02-30+1 --connect", wrong_date, 2},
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

        const std::vector<std::string> started_before = test_support::lines_of(record);

        // As Task Scheduler starts it: no console, no standard handles.
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;
        const auto program = start(
            L"\"" + (programs_folder() / "racefeed.exe").wstring() + L"\" " + c.arguments, startup, false);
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
            EXPECT_TRUE(program->status(30s));
            EXPECT_EQ(test_support::lines_of(record), started_before);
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
