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
// and a temporary Windows system of the test's own (`System`, made before the program: its
// `system`, a test_support::TempSystem, and its `toolkit`), whose terminal profile names C:\DL,
// with a folder HYO in it; and the main form, made when a test asks for it. The driver itself
// (`Derived`) says how a window becomes active; `Window` is its toolkit's native window of a
// form.
template <class Derived, class System, class Window>
class ProgramDriver : public System, public program::Program {
public:
    ProgramDriver() : program::Program(System::system.host(), System::toolkit) {
        this->system.make_folders({"C:\\DL\\HYO"});
        this->system.write_windows_file("Hideterm.INI", "[HideTerm]\r\nDOWNLOADPATH=C:\\DL\r\n");
    }

    // Made, neither loaded nor shown: run() does that.
    app::FRM_MAIN& make_main() {
        main.emplace(this->toolkit, profile, state, this->system.host());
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
    std::string read_windows_file(std::string_view file) const {
        return this->system.read_windows_file(file);
    }
    void write_windows_file(std::string_view file, std::string_view bytes) const {
        this->system.write_windows_file(file, bytes);
    }
    // As the program's messages name it, in UTF-8.
    std::string windows_directory() const {
        const std::u8string text = this->system.windows_directory().u8string();
        return {text.begin(), text.end()};
    }
    // A folder ("C:\DL\HYO"), with the folders above it.
    void make_folder(std::string_view windows_path) const {
        this->system.make_folders({std::string(windows_path)});
    }

    std::optional<app::FRM_MAIN> main;
    Window* main_window = nullptr;
};

} // namespace toolkit_tests
