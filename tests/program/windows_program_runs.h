#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace test_support {

// The built racefeed.exe and racefeed.com as the tests start them on Windows: their folder, the
// system's own profiles they read, a started program and its windows. What the tests check of
// them is the tests' own.

// The folder that holds racefeed.exe and racefeed.com, found from this test program's own.
std::filesystem::path programs_folder();

// RACEFEED.INI and Hideterm.INI in the system's Windows directory, where the programs look, for
// one test: the test's own, removed again at the end.
class SystemProfiles {
public:
    SystemProfiles();
    ~SystemProfiles();
    SystemProfiles(const SystemProfiles&) = delete;
    SystemProfiles& operator=(const SystemProfiles&) = delete;

    // The snapshots' profiles: eight lines of reservations, the terminal in C:\HTERM, downloads
    // into C:\DL.
    void write_samples() const;
    void remove(const char* name) const;
    // Both files' bytes, one after the other, "(none)" for a missing one.
    std::string bytes() const;

private:
    static constexpr const char* names[] = {"RACEFEED.INI", "Hideterm.INI"};
    std::filesystem::path m_directory;
};

// A program the test started. One still running at the end is ended by the test.
class Started {
public:
    explicit Started(const PROCESS_INFORMATION& process);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    DWORD id() const { return m_id; }
    // Its exit status once it has ended, waiting at most `limit`; std::nullopt while it runs.
    std::optional<DWORD> status(std::chrono::milliseconds limit) const;

private:
    HANDLE m_process;
    DWORD m_id;
};

// Starts a command line in `folder` (the programs' own unless told).
std::unique_ptr<Started> start(std::wstring command_line, STARTUPINFOW startup, bool inherit_handles,
                               DWORD flags = 0, const std::filesystem::path& folder = programs_folder());

struct Finished {
    std::optional<DWORD> status; // std::nullopt: still running after 30 s
    std::string out;
    std::string errors;
};

// Runs a command line in `folder`, its standard output and error into files in `scratch`, and
// waits for it to end. By default it has a console of its own with no window.
Finished run_redirected(const std::wstring& command_line, const std::filesystem::path& scratch,
                        DWORD flags = CREATE_NO_WINDOW,
                        const std::filesystem::path& folder = programs_folder());

struct FoundWindow {
    HWND window = nullptr;
    DWORD process = 0;
};

// The first visible window titled `title` (the main window's unless told) of `process` (of any
// when 0) and of the window class `class_name` (of any when nullptr).
FoundWindow racefeed_window(DWORD process, const wchar_t* class_name, std::wstring_view title = L"RACEFEED");

// Polls for `found` every 100 ms for a minute, or until `given_up` holds.
template <class Find, class GivenUp> auto wait_for(Find find, GivenUp given_up) {
    using namespace std::chrono_literals;
    auto found = find();
    for (int tries = 0; tries < 600 && !found.window && !given_up(); ++tries) {
        std::this_thread::sleep_for(100ms);
        found = find();
    }
    return found;
}

std::string window_text(HWND window);

} // namespace test_support
