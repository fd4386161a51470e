#include "system_profiles.h"

#include "platform/windows/windows_host.h"
#include "support/files.h"
#include "support/sample_profile.h"

#include <windows.h>

#include <stdexcept>

namespace program_tests {

namespace fs = std::filesystem;

fs::path programs_folder() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return (fs::path(self).parent_path() / RACEFEED_PROGRAMS_FOLDER).lexically_normal();
}

SystemProfiles::SystemProfiles() : m_directory(platform::windows::WindowsHost().windows_directory()) {
    for (const char* name : names)
        if (fs::exists(m_directory / name))
            throw std::runtime_error((m_directory / name).string() +
                                     " is there already; the test would not touch it");
}

SystemProfiles::~SystemProfiles() {
    for (const char* name : names)
        remove(name);
}

void SystemProfiles::write_samples() const {
    test_support::write_sample_profiles(m_directory, "C:\\DL");
}

void SystemProfiles::remove(const char* name) const {
    std::error_code ignored;
    fs::remove(m_directory / name, ignored);
}

std::string SystemProfiles::bytes() const {
    std::string all;
    for (const char* name : names)
        all += fs::exists(m_directory / name) ? test_support::read_file(m_directory / name) + "\n--\n"
                                              : "(none)\n--\n";
    return all;
}

} // namespace program_tests
