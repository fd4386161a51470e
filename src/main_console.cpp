#include "platform/error.h"
#include "platform/windows/window_program.h"
#include "windows_programs.h"

// racefeed.com, the window program's console companion, which a console finds first for the name
// racefeed: the same commands, printed on the console. It shows no window itself: it starts the
// window program beside it and the prompt comes back at once, as it does for a window program
// typed at the prompt. The window then is the program's own, with no console tied to it.
int main() {
    return windows_programs::run([](const program::HostMaker&, std::ostream& errors) {
        const auto program = platform::windows::window_program_beside();
        try {
            platform::windows::start_detached(program);
        } catch (const platform::Error& error) {
            errors << "racefeed: cannot start " << program.string() << ": " << error.what() << '\n';
            return 1;
        }
        return 0;
    });
}
