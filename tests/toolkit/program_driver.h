#pragma once

#include "app/frm_main.h"
#include "platform/ui/form.h"
#include "program/program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace toolkit_tests {

// What every toolkit's driver holds alike: the program's composition over the build's toolkit
// and a temporary Windows system (`System`, made before the program: its `toolkit`, host() and
// windows_path()), and the main form, made when a test asks for it. The driver itself
// (`Derived`) says how a window becomes active; `Window` is its toolkit's native window of a
// form.
template <class Derived, class System, class Window>
class ProgramDriver : public System, public racefeed::Program {
public:
    ProgramDriver() : racefeed::Program(System::windows_path(), System::toolkit) {}

    // Made, neither loaded nor shown: run() does that.
    app::FRM_MAIN& make_main() {
        main.emplace(this->toolkit, profile, state, System::host());
        return *main;
    }

    // Loaded (the start-up has run), shown and active.
    app::FRM_MAIN& open_main() {
        make_main().load();
        this->toolkit.show(*main);
        main_window = this->toolkit.window(*main);
        EXPECT_TRUE(static_cast<Derived&>(*this).wait_until_active(*main));
        return *main;
    }

    int run(platform::ui::Form& form) { return this->toolkit.run(form); }
    bool ending() const { return this->toolkit.ending(); }
    // The form's window is open.
    bool shown(const platform::ui::Form& form) const { return this->toolkit.window(form) != nullptr; }

    std::string ini(std::string_view section, std::string_view key) const {
        return store.get("RACEFEED.INI", section, key);
    }

    std::optional<app::FRM_MAIN> main;
    Window* main_window = nullptr;
};

} // namespace toolkit_tests
