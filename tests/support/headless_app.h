#pragma once

#include "platform/encoding.h"
#include "platform/ui/headless.h"
#include "program/program.h"
#include "support/temp_system.h"

#include <string>
#include <string_view>

namespace test_support {

// What a HeadlessApp's program works on, made before it: a temporary Windows system and the
// headless toolkit.
struct HeadlessSystem {
    TempSystem system;
    platform::Host& host = system.host();
    platform::ui::HeadlessToolkit toolkit;
};

// The program's composition over a temporary Windows system and the headless toolkit, as main()
// builds it over the real one and the program's toolkit.
struct HeadlessApp : HeadlessSystem, program::Program {
    HeadlessApp() : program::Program(system.host(), toolkit) {}

    // Profile texts are written in UTF-8 here and land in the file as code page 932.
    void write_ini(std::string_view name, std::string_view utf8_text) const {
        system.write_windows_file(name, platform::utf8_to_cp932(utf8_text));
    }
    std::string ini_bytes() const { return system.read_windows_file("RACEFEED.INI"); }
    std::string value(std::string_view section, std::string_view key) const {
        return store.get("RACEFEED.INI", section, key);
    }
    // The terminal's profile naming a download folder, as on a machine where it is installed.
    void install_terminal_profile(std::string_view download_path = "C:\\DL") const {
        write_ini("Hideterm.INI",
                  "[HideTerm]\r\nDOWNLOADPATH=" + std::string(download_path) + "\r\nExeDir=C:\\HTERM\r\n");
    }
};

} // namespace test_support
