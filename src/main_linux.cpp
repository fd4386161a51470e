#include "platform/qt/qt_toolkit.h"
#include "platform/ui/console.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/standard_output.h"
#include "platform/wine/wine_host.h"
#include "program/command_line.h"
#include "program/program.h"

#include <iostream>
#include <memory>

// The Linux program: the terminal's Wine prefix as its host, the Qt toolkit for its windows.
int main(int argc, char** argv) {
    const program::CommandLine line = program::parse_command_line({argv + 1, argv + argc});
    // The prefix in use is said on standard error, so that a user whose terminal is not found
    // sees where the program looked.
    const program::HostMaker host{platform::wine::WineHost::help, [] {
                                      return std::make_unique<platform::wine::WineHost>(
                                          platform::wine::find_user_prefix(std::cerr),
                                          platform::wine::WineHost::installed_starter());
                                  }};
    const auto window = [&] {
        // Qt sees none of the arguments: the program has read them. Without a display it ends here.
        platform::qt::QtToolkit toolkit(1, argv);
        return program::run_program(*host.make(), toolkit);
    };
    platform::ui::ConsoleToolkit messages(std::cerr);
    const int status = program::run_command(line, host, window, std::cout, std::cerr, messages);
    return program::output_status(status, platform::wine::finish_standard_output(), line.language, std::cerr);
}
