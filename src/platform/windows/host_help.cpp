#include "platform/host_help.h"

namespace platform {

std::string_view host_help() {
    return "Files: %WINDIR%\\RACEFEED.INI, the program's profile, and %WINDIR%\\Hideterm.INI, the\n"
           "terminal's, in the Windows directory (usually C:\\Windows), where the terminal reads them.\n"
           "Under User Account Control a user who is not elevated may not write there: Windows then\n"
           "gives a 32-bit terminal whose manifest names no execution level a copy of the file it\n"
           "writes, in %LOCALAPPDATA%\\VirtualStore\\Windows, and that terminal reads the copy from\n"
           "then on. For such a terminal the program reads and writes that copy too (making it at\n"
           "its first write that the Windows directory refuses): it uses the file the terminal reads.\n"
           "racefeed.com prints on the console. racefeed.exe prints only where its output is\n"
           "redirected; started with no console (from Task Scheduler or a shortcut), it shows the\n"
           "messages of --list and --connect in its message box.\n";
}

} // namespace platform
