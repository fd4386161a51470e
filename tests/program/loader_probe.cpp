#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>

// What the system loads for a window program that imports just what racefeed.exe and
// racefeed.com may import (kernel32, user32, gdi32, advapi32, the C runtime, the common controls
// through the manifest the programs carry; ntdll is in every process) and shows a window with a
// button and a check box: it prints the file names of the modules of its process, one a line.
int main(int argc, char**) {
    if (argc > 1000) // never: imported, not called
        return GetStockObject(WHITE_BRUSH) && RegCloseKey(HKEY_CURRENT_USER) == ERROR_SUCCESS;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND window = CreateWindowExW(0, L"#32770", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                        200, nullptr, nullptr, nullptr, nullptr);
    const HWND button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                                        100, 30, window, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"BUTTON", L"box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 50, 100, 30, window,
                    nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    SetFocus(button);
    UpdateWindow(window);
    // Until the window has had all it is sent as it shows: activation, the input method, painting.
    MSG message{};
    for (int quiet = 0; quiet < 5; ++quiet) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            quiet = 0;
            DispatchMessageW(&message);
        }
        Sleep(50);
    }
    DestroyWindow(window);

    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 1;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        std::printf("%ls\n", module.szModule);
    CloseHandle(snapshot);
    return 0;
}
