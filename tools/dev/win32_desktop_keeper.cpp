// racefeed_win32_desktop_keeper: keeps a Wine session's desktop open until the session ends.
// Wine closes a desktop, and ends the program that draws it, a moment after the last program
// using it has ended; the next program then waits seconds for a new one. The tests start one
// program each, so the Wine session runs this for as long as it lasts. It has one message-only
// window, which never shows, takes no focus and is no foreground window.

#include <windows.h>

int main() {
    if (!CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
