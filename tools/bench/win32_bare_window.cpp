// racefeed_win32_bare_window [--button]: an empty Win32 window titled "RACEFEED" with the
// program's manifest and icon, started and ended as the program is, as the yardstick of the
// start-up benchmark. Its close box ends it. With --button it shows one push button with a
// Japanese caption in the program's font, which adds what any window with a control of the
// common controls pays once: loading them with their visual style, and a Japanese font.

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

int main(int argc, char** argv) {
    const bool with_button = argc > 1 && std::strcmp(argv[1], "--button") == 0;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"RACEFEED.Bare";
    RegisterClassExW(&window_class);
    HWND window = CreateWindowExW(0, window_class.lpszClassName, L"RACEFEED",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 425, 380, nullptr, nullptr, window_class.hInstance, nullptr);
    if (with_button) {
        HWND button =
            CreateWindowExW(0, L"BUTTON", L"ＪＲＡ－ＶＡＮへ接続する", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                            231, 285, 181, 40, window, nullptr, window_class.hInstance, nullptr);
        LOGFONTW font{};
        font.lfHeight = -12;
        font.lfCharSet = SHIFTJIS_CHARSET;
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::wcscpy(font.lfFaceName, L"ＭＳ ゴシック");
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectW(&font)), FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
