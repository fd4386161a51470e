#include "platform/host_help.h"

namespace platform {

std::string_view host_help() {
    return "Files: %WINDIR%\\RACEFEED.INI, the program's profile, and %WINDIR%\\Hideterm.INI, the\n"
           "terminal's, in the Windows directory (usually C:\\Windows).\n"
           "racefeed.com prints on the console. racefeed.exe prints only where its output is\n"
           "redirected; started with no console (from Task Scheduler or a shortcut), it shows the\n"
           "messages of --list and --connect in its message box.\n";
}

} // namespace platform
