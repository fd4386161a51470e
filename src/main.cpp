#include "program.h"

#ifdef _WIN32
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/windows_host.h"
#else
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/wine_host.h"
#endif

// The composition root: the one place that picks the host and the toolkit.
#ifdef _WIN32
int main() {
    platform::WindowsHost host;
    platform::win32::Win32Toolkit toolkit;
    return racefeed::run_program(host, toolkit);
}
#else
// The program takes no arguments; Qt sees none of them either.
int main(int, char** argv) {
    platform::WineHost host(platform::WineHost::from_environment());
    platform::qt::QtToolkit toolkit(1, argv);
    return racefeed::run_program(host, toolkit);
}
#endif
