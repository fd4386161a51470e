#include "platform/win32/win32_toolkit.h"
#include "program/program.h"
#include "windows_programs.h"

#include <memory>

// racefeed.exe, the Windows window program: the real system as its host, the Win32 toolkit for
// its windows. Started with nowhere to print (from Task Scheduler, a shortcut), it shows what a
// command has to say in the program's message box.
int main() {
    return windows_programs::run(
        [](const program::HostMaker& host, std::ostream&) {
            platform::win32::Win32Toolkit toolkit;
            return program::run_program(*host.make(), toolkit);
        },
        [] { return std::make_unique<platform::win32::Win32Toolkit>(); });
}
