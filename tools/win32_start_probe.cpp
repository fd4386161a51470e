// racefeed_win32_start [--profile FILE | --no-profile] PROGRAM [RUNS [ARGUMENT]]: starts PROGRAM
// (with ARGUMENT) RUNS times (default 1), each time waits until its first window titled
// "RACEFEED" shows and the program waits for input, closes that window as its close box does,
// and waits for the program to end. Before each start, untimed, --profile puts a copy of FILE in
// the Windows directory as RACEFEED.INI, dated an hour back as a profile kept since the last run
// is, and --no-profile removes RACEFEED.INI there, as on a fresh machine. Prints each
// start-to-shown time in milliseconds and their mean; fails when a window does not show, the
// program does not end, or it ends with another status than 0. The installer check and the
// start-up benchmark use it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

// Milliseconds from the start to the window shown; negative on a failure.
double start_once(const std::wstring& program, const std::wstring& argument) {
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
    WaitForInputIdle(started.hProcess, 30000);
    HWND window = nullptr;
    for (int i = 0; i < 30000 && !(window = shown_window(started.dwProcessId)); ++i)
        Sleep(1);
    QueryPerformanceCounter(&shown);
    double milliseconds = 1000.0 * static_cast<double>(shown.QuadPart - begin.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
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
    const HANDLE file = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ULL * 10'000'000ULL;
    const FILETIME hour_ago{time.LowPart, time.HighPart};
    const bool dated = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &hour_ago);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return dated;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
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
        std::fprintf(
            stderr,
            "usage: racefeed_win32_start [--profile FILE | --no-profile] PROGRAM [RUNS [ARGUMENT]]\n");
        return EXIT_FAILURE;
    }
    const int runs = argc > first + 1 ? std::max(1, _wtoi(argv[first + 1])) : 1;
    double total = 0;
    for (int run = 0; run < runs; ++run) {
        if (prepares && !prepare_profile(kept)) {
            std::fprintf(stderr, "cannot prepare the profile (error %lu)\n", GetLastError());
            return EXIT_FAILURE;
        }
        const double milliseconds = start_once(argv[first], argc > first + 2 ? argv[first + 2] : L"");
        if (milliseconds < 0)
            return EXIT_FAILURE;
        std::printf("%.1f\n", milliseconds);
        total += milliseconds;
    }
    std::printf("mean %.1f ms over %d runs\n", total / runs, runs);
    return EXIT_SUCCESS;
}
