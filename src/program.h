#pragma once

namespace platform {
class Host;
}
namespace platform::ui {
class Toolkit;
}

namespace racefeed {

// The program over a host and a toolkit: the profile store in the host's Windows directory,
// the program-wide texts and the main window, served until the program ends. The program
// itself and the start-up benchmark's probe both run exactly this.
int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit);

} // namespace racefeed
