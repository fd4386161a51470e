#include "program.h"

#include "app/frm_main.h"
#include "platform/host.h"
#include "platform/profile_file.h"
#include "platform/ui/toolkit.h"
#include "profile/state.h"
#include "shared/message.h"

namespace racefeed {

int run_program(const platform::Host& host, platform::ui::Toolkit& toolkit) {
    platform::ProfileStore store(host.windows_directory());
    const profile::Profile profile = shared::program_profile(store, toolkit);
    profile::ProgramState state;
    app::FRM_MAIN main_window(toolkit, profile, state, host);
    return toolkit.run(main_window);
}

} // namespace racefeed
