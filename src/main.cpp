#include "command_line.h"
#include "program.h"

#ifdef _WIN32
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/windows_host.h"
#else
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/wine_host.h"
#endif

#include <iostream>

// The composition root: the one place that picks the host and the toolkit.
namespace {

#ifdef _WIN32
platform::WindowsHost make_host() {
    return platform::WindowsHost();
}
#else
// The prefix in use is said on standard error, so that a user whose terminal is not found sees
// where the program looked.
platform::WineHost make_host() {
    return platform::WineHost(platform::wine::find_user_prefix(std::cerr),
                              platform::WineHost::installed_starter());
}
#endif

int run_window([[maybe_unused]] char** argv) {
#ifdef _WIN32
    platform::win32::Win32Toolkit toolkit;
#else
    // Qt sees none of the arguments: the program has read them. Without a display it ends here.
    platform::qt::QtToolkit toolkit(1, argv);
#endif
    const auto host = make_host();
    return racefeed::run_program(host, toolkit);
}

} // namespace

int main(int argc, char** argv) {
    switch (const racefeed::Command command = racefeed::parse_command_line(argc, argv)) {
    case racefeed::Command::Window:
        return run_window(argv);
    case racefeed::Command::List:
        return racefeed::run_list(make_host(), std::cout);
    case racefeed::Command::Connect:
        return racefeed::run_connect(make_host());
    default:
        return racefeed::print_information(command, argc, argv, std::cout, std::cerr);
    }
}
