#pragma once

namespace platform::qt {
class QtToolkit;
}

namespace racefeed {

// The program over the user's Wine prefix and the given toolkit: the profile store in its Windows
// directory, the program-wide texts and the main window, served until the program ends. The
// program itself and the start-up benchmark's probe both run exactly this.
int run_program(platform::qt::QtToolkit& toolkit);

} // namespace racefeed
