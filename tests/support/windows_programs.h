#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The Windows tests' ways with programs of their own: starting one, catching its output, finding
// its windows and clicking on them as a user's mouse does.
namespace test_support {

// Whether this Windows program runs under Wine, where a few things differ from Windows.
bool running_under_wine();

// The stand-in terminal built beside the test programs: each run appends to started.txt beside
// itself the command line Windows handed it and how it was asked to show its window.
std::filesystem::path stand_in_terminal();
// The same built to import from a DLL that is nowhere: Windows cannot load it.
std::filesystem::path stand_in_terminal_missing_dll();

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

// Starts `command_line` in `folder`; throws when it cannot be started.
std::unique_ptr<Started> start(std::wstring command_line, const std::filesystem::path& folder,
                               STARTUPINFOW startup = {}, bool inherit_handles = false, DWORD flags = 0);

struct Finished {
    std::optional<DWORD> status; // std::nullopt: still running after 30 s
    std::string out;
    std::string errors;
};

// Where a redirected program's standard output goes: a file, or a pipe nobody reads any more,
// which takes nothing.
enum class Output { File, ClosedPipe };

// Runs a command line in `folder`, its standard output and error into files in `scratch`, and
// waits for it to end. By default it has a console of its own with no window.
Finished run_redirected(const std::wstring& command_line, const std::filesystem::path& folder,
                        const std::filesystem::path& scratch, DWORD flags = CREATE_NO_WINDOW,
                        Output output = Output::File);

struct FoundWindow {
    HWND window = nullptr;
    DWORD process = 0;
};

// The first visible top-level window of `process` (of any when 0) titled `title` and of the window
// class `class_name` (of any when nullptr).
FoundWindow racefeed_window(DWORD process, const wchar_t* class_name, std::wstring_view title = L"RACEFEED");

// Polls for `found` every 100 ms for a minute, or until `given_up` holds.
template <class Find, class GivenUp> auto wait_for(Find find, GivenUp given_up) {
    auto found = find();
    for (int tries = 0; tries < 600 && !found.window && !given_up(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        found = find();
    }
    return found;
}

std::string window_text(HWND window);

// A click of the left mouse button at the middle of `button`, as the user's mouse makes it: the
// pointer moved there on the screen, the button pressed and let go.
void click_on_screen(HWND button);

} // namespace test_support
