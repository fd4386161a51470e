#pragma once

#include <filesystem>
#include <string>

namespace program_tests {

// The folder that holds racefeed.exe and racefeed.com, found from this test program's own.
std::filesystem::path programs_folder();

// RACEFEED.INI and Hideterm.INI in the system's Windows directory, where the programs look, for
// one test: the test's own, removed again at the end.
class SystemProfiles {
public:
    SystemProfiles();
    ~SystemProfiles();
    SystemProfiles(const SystemProfiles&) = delete;
    SystemProfiles& operator=(const SystemProfiles&) = delete;

    // The snapshots' profiles: eight lines of reservations, the terminal in C:\HTERM, downloads
    // into C:\DL.
    void write_samples() const;
    void remove(const char* name) const;
    // Both files' bytes, one after the other, "(none)" for a missing one.
    std::string bytes() const;

private:
    static constexpr const char* names[] = {"RACEFEED.INI", "Hideterm.INI"};
    std::filesystem::path m_directory;
};

} // namespace program_tests
