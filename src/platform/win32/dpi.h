#pragma once

#include <windows.h>

#include <shellscalingapi.h>

namespace platform::win32 {

// The screen's dots per inch as each Windows since 7 tells them. Windows 10 1607 gives each
// window its own, and frames and metrics at any DPI; 8.1 gives each monitor its own but draws
// the frames at the system's; 7 and 8 have one for the whole screen. The newer calls are looked
// up, never imported, so that the program loads on all of them, and each answer falls back on
// what the system has.
class ScreenDpi {
public:
    // The calls used: all this Windows has, or only those of an older one, as the program runs
    // there (the tests compare their answers).
    enum class Calls { Newest, UpToWindows81, UpToWindows7 };
    explicit ScreenDpi(Calls calls);
    // The one the windows use: every call this Windows has.
    static const ScreenDpi& system();

    int system_dpi() const;
    int window_dpi(HWND window) const;
    // The window's rectangle around the client area `client` at `dpi`: frame, title and menu bar.
    RECT window_rect(RECT client, DWORD style, bool menu, DWORD extended_style, int dpi) const;
    // GetSystemMetrics' `index` at `dpi`.
    int metric(int index, int dpi) const;

private:
    decltype(&GetDpiForSystem) m_dpi_for_system = nullptr;
    decltype(&GetDpiForWindow) m_dpi_for_window = nullptr;
    decltype(&GetDpiForMonitor) m_dpi_for_monitor = nullptr;
    decltype(&AdjustWindowRectExForDpi) m_window_rect_for_dpi = nullptr;
    decltype(&GetSystemMetricsForDpi) m_metric_for_dpi = nullptr;
};

} // namespace platform::win32
