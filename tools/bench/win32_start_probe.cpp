// racefeed_win32_start [--stall SECONDS] [--profile FILE | --no-profile] PROGRAM [RUNS [ARGUMENT]]:
// starts PROGRAM (with ARGUMENT) RUNS times (default 1), each time waits until its first window
// titled "RACEFEED" shows and the program waits for input, closes that window as its close box
// does, and waits for the program to end. Before each start, untimed, --profile puts a copy of
// FILE in the Windows directory as RACEFEED.INI, dated an hour back as a profile kept since the
// last run is, and --no-profile removes RACEFEED.INI there, as on a fresh machine. Prints each
// start-to-shown time in milliseconds and their mean; fails when a window does not show within
// 30 s, the program does not end, or it ends with another status than 0.
// With --stall, a program whose window has not shown after SECONDS is left as it is then, its
// threads suspended, for a look at them: the probe prints "stalled PROCESS_ID" and ends with
// status 3.
// The installer check, the start-up benchmark and the start-up loop use it.

#include <windows.h>

#include <tlhelp32.h>

#include "win32_file_age.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

struct Found {
    DWORD process;
    HWND window = nullptr;
};

HWND shown_window(DWORD process) {
    Found found{process};
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            auto* looking = reinterpret_cast<Found*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t title[64] = {};
            GetWindowTextW(window, title, 64);
            if (owner == looking->process && IsWindowVisible(window) && std::wstring(title) == L"RACEFEED") {
                looking->window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

constexpr int exit_stalled = 3;

// Every thread of the process stops where it is, so that a debugger attached later sees the
// stall itself and not what came after it.
void suspend_threads(DWORD process) {
    const HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (threads == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            SuspendThread(thread);
            CloseHandle(thread);
        }
    }
    CloseHandle(threads);
}

struct Bound {
    DWORD milliseconds = 30000;
    bool leave_running = false; // a program whose window does not show
};

// Milliseconds from the start to the window shown; negative on a failure. A stalled program that
// is left running ends the probe at once.
double start_once(const std::wstring& program, const std::wstring& argument, const Bound& bound) {
    std::wstring command_line = L"\"" + program + L"\"";
    if (!argument.empty())
        command_line += L" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    LARGE_INTEGER frequency, begin, shown;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
        return -1;
    }
    CloseHandle(started.hThread);
    // Idle means waiting for input with its first window made; shown is polled for, as
    // the window may come a moment later.
    const ULONGLONG deadline = GetTickCount64() + bound.milliseconds;
    WaitForInputIdle(started.hProcess, bound.milliseconds);
    HWND window = nullptr;
    while (!(window = shown_window(started.dwProcessId)) && GetTickCount64() < deadline)
        Sleep(1);
    QueryPerformanceCounter(&shown);
    double milliseconds = 1000.0 * static_cast<double>(shown.QuadPart - begin.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
    if (!window && bound.leave_running) {
        suspend_threads(started.dwProcessId);
        std::printf("stalled %lu\n", started.dwProcessId);
        std::fflush(stdout);
        std::exit(exit_stalled);
    }
    if (!window) {
        std::fprintf(stderr, "no window titled RACEFEED showed\n");
        TerminateProcess(started.hProcess, 1);
        milliseconds = -1;
    } else {
        PostMessageW(window, WM_CLOSE, 0, 0);
        DWORD status = 1;
        if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(started.hProcess, &status) || status != 0) {
            std::fprintf(stderr, "the program did not end cleanly (status %lu)\n", status);
            TerminateProcess(started.hProcess, 1);
            milliseconds = -1;
        }
    }
    CloseHandle(started.hProcess);
    return milliseconds;
}

std::wstring windows_profile() {
    wchar_t folder[MAX_PATH];
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\RACEFEED.INI";
}

// The profile the next start finds: a copy of `kept` dated an hour back, or none.
bool prepare_profile(const std::wstring& kept) {
    const std::wstring target = windows_profile();
    if (kept.empty())
        return DeleteFileW(target.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!CopyFileW(kept.c_str(), target.c_str(), FALSE))
        return false;
    return date_an_hour_back(target.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    Bound bound;
    if (argc > 2 && std::wcscmp(argv[1], L"--stall") == 0) {
        bound = {static_cast<DWORD>(std::max(1, _wtoi(argv[2]))) * 1000, true};
        argc -= 2;
        argv += 2;
    }
    bool prepares = false;
    std::wstring kept;
    int first = 1;
    if (argc > 2 && std::wstring(argv[1]) == L"--profile") {
        prepares = true;
        kept = argv[2];
        first = 3;
    } else if (argc > 1 && std::wstring(argv[1]) == L"--no-profile") {
        prepares = true;
        first = 2;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: racefeed_win32_start [--stall SECONDS] [--profile FILE | --no-profile] "
                             "PROGRAM [RUNS [ARGUMENT]]\n");
        return EXIT_FAILURE;
    }
    const int runs = argc > first + 1 ? std::max(1, _wtoi(argv[first + 1])) : 1;
    double total = 0;
    for (int run = 0; run < runs; ++run) {
        if (prepares && !prepare_profile(kept)) {
            std::fprintf(stderr, "cannot prepare the profile (error %lu)\n", GetLastError());
            return EXIT_FAILURE;
        }
        const double milliseconds = start_once(argv[first], argc > first + 2 ? argv[first + 2] : L"", bound);
        if (milliseconds < 0)
            return EXIT_FAILURE;
        std::printf("%.1f\n", milliseconds);
        total += milliseconds;
    }
    std::printf("mean %.1f ms over %d runs\n", total / runs, runs);
    return EXIT_SUCCESS;
}
