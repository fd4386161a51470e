#include "windows_programs.h"

#include "platform/ui/console.h"
#include "platform/windows/arguments.h"
#include "platform/windows/standard_stream.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/system_library.h"
#include "program/command_line.h"

#include <sstream>
#include <string>

namespace windows_programs {

int run(const Window& window, const MessageBoxes& message_boxes) {
    // Before anything loads a library: the program may sit in a folder of downloads.
    platform::windows_common::search_system_folder_only();
    const program::CommandLine line = program::parse_command_line(platform::windows::program_arguments());
    const program::HostMaker host{platform::windows::WindowsHost::help,
                                  [] { return std::make_unique<platform::windows::WindowsHost>(); }};
    platform::windows::StandardStream out(platform::windows::StandardStream::Handle::Output);
    platform::windows::StandardStream errors(platform::windows::StandardStream::Handle::Error);
    const auto run_command = [&](std::ostream& told, platform::ui::ConsoleToolkit& messages) {
        const int status = program::run_command(
            line, host, [&] { return window(host, told); }, out.stream(), told, messages);
        return program::output_status(status, out.finish(), line.language, told);
    };

    // Started with nowhere to print (from Task Scheduler, a shortcut), the window program shows
    // what a command has to say in the program's message box, so that a run that could not
    // connect, or a command line it could not take, is seen.
    if (message_boxes && !errors.connected() && line.command != program::Command::Window &&
        line.command != program::Command::Help && line.command != program::Command::Version) {
        const std::unique_ptr<platform::ui::Toolkit> boxes = message_boxes();
        platform::ui::ConsoleToolkit messages(*boxes);
        std::ostringstream told;
        const int status = run_command(told, messages);
        const std::string text = told.str();
        if (!text.empty())
            messages.message_box(text.substr(0, text.find_last_not_of('\n') + 1), "RACEFEED");
        return status;
    }
    platform::ui::ConsoleToolkit messages(errors.stream());
    return run_command(errors.stream(), messages);
}

} // namespace windows_programs
