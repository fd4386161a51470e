#include "platform/win32/dpi.h"

#include "platform/windows_common/system_library.h"

namespace platform::win32 {

using windows_common::system_function;

ScreenDpi::ScreenDpi(Calls calls) {
    if (calls == Calls::Newest) {
        m_dpi_for_system = system_function<decltype(GetDpiForSystem)>(L"user32.dll", "GetDpiForSystem");
        m_dpi_for_window = system_function<decltype(GetDpiForWindow)>(L"user32.dll", "GetDpiForWindow");
        m_window_rect_for_dpi =
            system_function<decltype(AdjustWindowRectExForDpi)>(L"user32.dll", "AdjustWindowRectExForDpi");
        m_metric_for_dpi =
            system_function<decltype(GetSystemMetricsForDpi)>(L"user32.dll", "GetSystemMetricsForDpi");
    }
    // The shell's scaling library only where the window's own DPI is not to be had from user32.
    if (calls != Calls::UpToWindows7 && !m_dpi_for_window)
        m_dpi_for_monitor = system_function<decltype(GetDpiForMonitor)>(L"shcore.dll", "GetDpiForMonitor");
}

const ScreenDpi& ScreenDpi::system() {
    static const ScreenDpi newest(Calls::Newest);
    return newest;
}

int ScreenDpi::system_dpi() const {
    if (m_dpi_for_system)
        return static_cast<int>(m_dpi_for_system());
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int ScreenDpi::window_dpi(HWND window) const {
    if (m_dpi_for_window)
        return static_cast<int>(m_dpi_for_window(window));
    UINT x = 0;
    UINT y = 0;
    if (m_dpi_for_monitor && SUCCEEDED(m_dpi_for_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                                                         MDT_EFFECTIVE_DPI, &x, &y)))
        return static_cast<int>(x);
    return system_dpi();
}

RECT ScreenDpi::window_rect(RECT client, DWORD style, bool menu, DWORD extended_style, int dpi) const {
    // Before Windows 10 1607 frames are drawn at the system's DPI on every monitor.
    if (m_window_rect_for_dpi)
        m_window_rect_for_dpi(&client, style, menu, extended_style, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&client, style, menu, extended_style);
    return client;
}

int ScreenDpi::metric(int index, int dpi) const {
    if (m_metric_for_dpi)
        return m_metric_for_dpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, system_dpi());
}

} // namespace platform::win32
