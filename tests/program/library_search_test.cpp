// A user unpacks the zip into a folder of downloads, where a hostile page left DLLs named like
// Windows' own. Neither program may load one of them: beside copies of racefeed.exe and
// racefeed.com lie marker DLLs (marker_library.cpp) named after every library the programs or
// Windows load for them, Wine is told to prefer such DLLs to its own, and the programs start,
// answer a screen reader, show the folder dialog, connect, and print their help and their list,
// with no marker loaded.
// Wine keeps the program's folder in the search where Windows does not: for the libraries of a
// program's start (it has no known DLLs and ignores the load configuration) and for those its
// own libraries load later (imm32 and uxtheme load ole32 and msimg32 as a window first shows,
// without the search the program set). What it loads for a window program that imports just
// what ours may (loader_probe.cpp) is left to its own choice; every other library is planted
// and preferred.

#include "platform/windows_common/wide_text.h"
#include "support/child_processes.h"
#include "support/files.h"
#include "support/temp_system.h"
#include "support/windows_programs.h"
#include "system_profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::windows_common::to_utf8;
using platform::windows_common::to_wide;
using test_support::read_file;
using ::testing::IsSupersetOf;

// What the programs load, or Windows loads for them, on Windows and under Wine: their imports,
// the libraries they load when first needed, and what those and the system load in turn.
const std::vector<std::string> planted_names = {
    // The imports.
    "kernel32.dll", "kernelbase.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll",
    "comctl32.dll",
    // Loaded when first needed: the screen reader's, the folder dialog's, the DPI of a monitor.
    "oleacc.dll", "ole32.dll", "oleaut32.dll", "combase.dll", "rpcrt4.dll", "shell32.dll", "shlwapi.dll",
    "shcore.dll",
    // What Windows loads for the windows and the system calls.
    "uxtheme.dll", "dwmapi.dll", "version.dll", "imm32.dll", "msimg32.dll", "cryptbase.dll", "winmm.dll",
    "sechost.dll", "ucrtbase.dll", "win32u.dll", "gdi32full.dll", "msvcp_win.dll", "bcrypt.dll",
    "bcryptprimitives.dll", "msctf.dll", "usp10.dll", "kernel.appcore.dll", "windows.storage.dll",
    "propsys.dll", "profapi.dll", "cfgmgr32.dll", "setupapi.dll", "sspicli.dll", "textinputframework.dll",
    "coremessaging.dll", "wintypes.dll", "clbcatq.dll", "ntmarta.dll", "oleaccrc.dll", "actxprxy.dll",
    "zlib1.dll", "userenv.dll", "ws2_32.dll", "iphlpapi.dll", "nsi.dll", "dnsapi.dll", "winex11.drv"};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The file names, in lower case, of the modules a process has loaded now.
std::set<std::string> modules_of(DWORD process) {
    std::set<std::string> names;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        names.insert(lower(to_utf8(module.szModule)));
    CloseHandle(snapshot);
    return names;
}

// Wine told to prefer the DLLs of the given names to its own in the given programs (its
// per-program DllOverrides, read as each starts), for the life of the object.
class PreferredLibraries {
public:
    PreferredLibraries(const std::vector<std::wstring>& programs, const std::vector<std::wstring>& names)
        : m_programs(programs) {
        for (const std::wstring& program : m_programs) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, (prefix + program).c_str(), 0, KEY_READ, &key) ==
                ERROR_SUCCESS) {
                RegCloseKey(key);
                throw std::runtime_error("Wine has settings for " + to_utf8(program) +
                                         " already; the test would not touch them");
            }
        }
        for (const std::wstring& program : m_programs) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, (prefix + program + L"\\DllOverrides").c_str(), 0, nullptr,
                                0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                throw std::runtime_error("cannot set Wine's DLL overrides");
            for (const std::wstring& name : names)
                RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native,builtin"),
                               sizeof L"native,builtin");
            RegCloseKey(key);
        }
    }
    ~PreferredLibraries() {
        for (const std::wstring& program : m_programs)
            RegDeleteTreeW(HKEY_CURRENT_USER, (prefix + program).c_str());
    }
    PreferredLibraries(const PreferredLibraries&) = delete;
    PreferredLibraries& operator=(const PreferredLibraries&) = delete;

private:
    static constexpr const wchar_t* prefix = L"Software\\Wine\\AppDefaults\\";
    std::vector<std::wstring> m_programs;
};

// Where the test programs are, and the probe and the marker beside them.
fs::path tests_folder() {
    return test_support::stand_in_terminal().parent_path();
}

HWND child_titled(HWND parent, std::wstring_view title) {
    struct Search {
        std::wstring_view title;
        HWND found = nullptr;
    } search{title};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Search*>(data);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            if (std::wstring_view(text) != looking->title)
                return TRUE;
            looking->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Keys typed one after the other on the keyboard, each pressed with the one before it in its
// group held down (Alt+S: {VK_MENU, 'S'}).
void type_keys(const std::vector<std::vector<WORD>>& groups) {
    for (const std::vector<WORD>& group : groups) {
        std::vector<INPUT> inputs;
        for (const WORD key : group)
            inputs.push_back({.type = INPUT_KEYBOARD, .ki = {.wVk = key}});
        for (auto key = group.rbegin(); key != group.rend(); ++key)
            inputs.push_back({.type = INPUT_KEYBOARD, .ki = {.wVk = *key, .dwFlags = KEYEVENTF_KEYUP}});
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        std::this_thread::sleep_for(100ms);
    }
}

class LibrarySearchTest : public ::testing::Test {
protected:
    LibrarySearchTest() {
        system.make_folders({"C:\\DL", "C:\\HTERM"});
        fs::copy_file(test_support::stand_in_terminal(), system.host_path("C:\\HTERM\\HIDETERM.EXE"));
        profiles.write_samples();
        fs::create_directories(downloads);
        for (const char* program : {"racefeed.exe", "racefeed.com"})
            fs::copy_file(program_tests::programs_folder() / program, downloads / program);
    }

    test_support::TempSystem system;
    program_tests::SystemProfiles profiles;
    fs::path scratch = system.windows_directory();
    fs::path downloads = scratch / "Downloads";
};

TEST_F(LibrarySearchTest, NoLibraryInTheProgramsFolderIsLoaded) {
    ASSERT_TRUE(test_support::running_under_wine()) << "the test tells Wine which DLLs to prefer";

    // What Wine loads for any window program that imports what ours may.
    const fs::path probe_folder = scratch / "probe";
    fs::create_directories(probe_folder);
    const test_support::Finished probe = test_support::run_redirected(
        L"\"" + (tests_folder() / "racefeed_loader_probe.exe").wstring() + L"\"", probe_folder, probe_folder);
    ASSERT_EQ(probe.status, 0u);
    std::set<std::string> wines_own;
    for (std::string name : test_support::lines_of(probe_folder / "out.txt")) {
        std::erase(name, '\r');
        wines_own.insert(lower(name));
    }
    ASSERT_THAT(wines_own, IsSupersetOf({"kernel32.dll", "user32.dll", "comctl32.dll"})) << probe.out;

    // Every other library planted, and preferred to Wine's own.
    std::vector<std::wstring> preferred;
    for (const std::string& name : planted_names) {
        fs::copy_file(tests_folder() / "racefeed_marker.dll", downloads / name);
        if (!wines_own.contains(name))
            preferred.push_back(to_wide(fs::path(name).stem().string()));
    }
    const PreferredLibraries overrides({L"racefeed.exe", L"racefeed.com"}, preferred);

    // The window program, as a user starts it from the folder: its main window, a screen reader
    // asking for the connect button, the folder dialog, the connect.
    const auto program =
        test_support::start(L"\"" + (downloads / "racefeed.exe").wstring() + L"\"", downloads);
    const auto ended = [&] { return program->status(0ms).has_value(); };
    const HWND main =
        test_support::wait_for([&] { return test_support::racefeed_window(program->id(), nullptr); }, ended)
            .window;
    ASSERT_NE(main, nullptr) << "no main window";

    const HWND connect = child_titled(main, L"ＪＲＡ－ＶＡＮへ接続する");
    ASSERT_NE(connect, nullptr);
    DWORD_PTR reference = 0;
    SendMessageTimeoutW(connect, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT), SMTO_ABORTIFHUNG, 10000,
                        &reference);
    EXPECT_GT(static_cast<LRESULT>(reference), 0) << "the program gave no accessible object";

    // 設定 → ﾀﾞｳﾝﾛｰﾄﾞ先指定 → 出馬表 from the keyboard, shown until its folder list has drawn its
    // icons.
    SetForegroundWindow(main);
    type_keys({{VK_MENU, 'S'}, {VK_DOWN}, {VK_DOWN}, {VK_RIGHT}, {VK_RETURN}});
    const HWND dialog =
        test_support::wait_for(
            [&] { return test_support::racefeed_window(program->id(), nullptr, L"ﾀﾞｳﾝﾛｰﾄﾞ先指定(出馬表)"); },
            ended)
            .window;
    ASSERT_NE(dialog, nullptr) << "no folder dialog";
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageTimeoutW(child_titled(dialog, L"ｷｬﾝｾﾙ"), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr);

    const fs::path started = system.host_path("C:\\HTERM\\started.txt");
    SendMessageTimeoutW(connect, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    for (int tries = 0; tries < 100 && !fs::exists(started); ++tries)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(fs::exists(started)) << "the terminal was not started";

    // What the libraries loaded when first needed came from: the system folder, Wine's own.
    const std::set<std::string> modules = modules_of(program->id());
    EXPECT_THAT(modules, IsSupersetOf({"oleacc.dll", "shell32.dll"}));
    // Each library beyond Wine's own choice has a marker beside the programs.
    for (const std::string& name : modules) {
        const bool planted =
            std::find(planted_names.begin(), planted_names.end(), name) != planted_names.end();
        EXPECT_TRUE(planted || wines_own.contains(name) || name == "racefeed.exe")
            << name << " has no marker planted beside the programs";
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->status(30s), 0u);

    // Both programs' help and list, printed.
    for (const char* name : {"racefeed.com", "racefeed.exe"}) {
        for (const wchar_t* option : {L"--help", L"--list"}) {
            SCOPED_TRACE(std::string(name) + " " + to_utf8(option));
            const test_support::Finished finished = test_support::run_redirected(
                L"\"" + (downloads / name).wstring() + L"\" " + option, downloads, scratch);
            EXPECT_EQ(finished.status, 0u);
            EXPECT_NE(finished.out, "");
        }
    }

    const fs::path markers = downloads / "loaded.txt";
    EXPECT_FALSE(fs::exists(markers)) << "loaded from the programs' folder:\n" << read_file(markers);
}

} // namespace
