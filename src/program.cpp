#include "program.h"

#include "app/frm_main.h"
#include "platform/profile_file.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/windows_paths.h"
#include "profile/profile.h"
#include "profile/state.h"

namespace racefeed {

int run_program(platform::qt::QtToolkit& toolkit) {
    platform::WinePrefix prefix(platform::WinePrefix::from_environment());
    platform::ProfileStore store(prefix.windows_directory());
    profile::Profile profile(store, toolkit);
    profile::ProgramState state;
    app::FRM_MAIN main_window(toolkit, profile, state, prefix);
    return toolkit.run_main(main_window);
}

} // namespace racefeed
