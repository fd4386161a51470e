// racefeed_win32_start PROGRAM [RUNS [ARGUMENT]]: starts PROGRAM (with ARGUMENT) RUNS times
// (default 1), each time waits until
// its first window titled "RACEFEED" shows and the program waits for input, closes that window
// as its close box does, and waits for the program to end. Prints each start-to-shown time in
// milliseconds and their mean; fails when a window does not show, the program does not end, or it
// ends with another status than 0. The installer check and the start-up benchmark use it.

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

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: racefeed_win32_start PROGRAM [RUNS [ARGUMENT]]\n");
        return EXIT_FAILURE;
    }
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 1;
    double total = 0;
    for (int run = 0; run < runs; ++run) {
        const double milliseconds = start_once(argv[1], argc > 3 ? argv[3] : L"");
        if (milliseconds < 0)
            return EXIT_FAILURE;
        std::printf("%.1f\n", milliseconds);
        total += milliseconds;
    }
    std::printf("mean %.1f ms over %d runs\n", total / runs, runs);
    return EXIT_SUCCESS;
}
