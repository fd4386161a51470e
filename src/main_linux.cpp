#include "platform/ui/console.h"
#include "program/command_line.h"
#include "program/program.h"

#ifdef _WIN32
#include "platform/windows/arguments.h"
#include "platform/windows/standard_stream.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/system_library.h"
#ifdef RACEFEED_CONSOLE_COMPANION
#include "platform/error.h"
#include "platform/windows/window_program.h"
#else
#include "platform/win32/win32_toolkit.h"
#endif
#else
#include "platform/qt/qt_toolkit.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/standard_output.h"
#include "platform/wine/wine_host.h"
#endif

#include <iostream>
#include <ostream>
#include <sstream>

// The composition root: the one place that picks the host and the toolkit. The Windows build
// makes two programs of it: racefeed.exe, the window program, and racefeed.com, its console
// companion (RACEFEED_CONSOLE_COMPANION), which a console finds first for the name racefeed.
namespace {

#ifdef _WIN32
platform::windows::WindowsHost make_host() {
    return platform::windows::WindowsHost();
}
#else
// The prefix in use is said on standard error, so that a user whose terminal is not found sees
// where the program looked.
platform::wine::WineHost make_host() {
    return platform::wine::WineHost(platform::wine::find_user_prefix(std::cerr),
                                    platform::wine::WineHost::installed_starter());
}
#endif

int run_window([[maybe_unused]] char** argv, [[maybe_unused]] std::ostream& errors) {
#if defined(RACEFEED_CONSOLE_COMPANION)
    // The companion shows no window itself: it starts the window program and the prompt comes
    // back at once, as it does for a window program typed at the prompt. The window then is the
    // program's own, with no console tied to it.
    const auto program = platform::windows::window_program_beside();
    try {
        platform::windows::start_detached(program);
    } catch (const platform::Error& error) {
        errors << "racefeed: cannot start " << program.string() << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
#elif defined(_WIN32)
    platform::win32::Win32Toolkit toolkit;
    const auto host = make_host();
    return program::run_program(host, toolkit);
#else
    // Qt sees none of the arguments: the program has read them. Without a display it ends here.
    platform::qt::QtToolkit toolkit(1, argv);
    const auto host = make_host();
    return program::run_program(host, toolkit);
#endif
}

int run(const program::CommandLine& line, char** argv, std::ostream& out, std::ostream& errors,
        platform::ui::ConsoleToolkit& messages) {
    switch (line.command) {
    case program::Command::Window:
        return run_window(argv, errors);
    case program::Command::List:
        return program::run_list(make_host(), out, messages);
    case program::Command::Connect:
        return program::run_connect(make_host(), messages);
    case program::Command::Change: {
        // The changes are in the file before the terminal starts to read it.
        const auto host = make_host();
        const int status = program::run_changes(host, line.changes, line.language, out, errors, messages);
        return status == 0 && line.connect ? program::run_connect(host, messages) : status;
    }
    default:
        return program::print_information(line, out, errors);
    }
}

} // namespace

int main([[maybe_unused]] int argc, char** argv) {
#ifdef _WIN32
    // Before anything loads a library: the program may sit in a folder of downloads.
    platform::windows_common::search_system_folder_only();
    const program::CommandLine line = program::parse_command_line(platform::windows::program_arguments());
    platform::windows::StandardStream out(platform::windows::StandardStream::Handle::Output);
    platform::windows::StandardStream errors(platform::windows::StandardStream::Handle::Error);
#ifndef RACEFEED_CONSOLE_COMPANION
    // The window program started with nowhere to print (from Task Scheduler, a shortcut) shows
    // what a command has to say in the program's message box, so that a run that could not
    // connect, or a command line it could not take, is seen.
    if (!errors.connected() && line.command != program::Command::Window &&
        line.command != program::Command::Help && line.command != program::Command::Version) {
        platform::win32::Win32Toolkit message_boxes;
        platform::ui::ConsoleToolkit messages(message_boxes);
        std::ostringstream told;
        const int status = program::output_status(run(line, argv, out.stream(), told, messages), out.finish(),
                                                  line.language, told);
        const std::string text = told.str();
        if (!text.empty())
            messages.message_box(text.substr(0, text.find_last_not_of('\n') + 1), "RACEFEED");
        return status;
    }
#endif
    platform::ui::ConsoleToolkit messages(errors.stream());
    const int status = run(line, argv, out.stream(), errors.stream(), messages);
    return program::output_status(status, out.finish(), line.language, errors.stream());
#else
    const program::CommandLine line = program::parse_command_line({argv + 1, argv + argc});
    platform::ui::ConsoleToolkit messages(std::cerr);
    const int status = run(line, argv, std::cout, std::cerr, messages);
    return program::output_status(status, platform::wine::finish_standard_output(), line.language, std::cerr);
#endif
}
