#include "support/temp_system.h"

#include "platform/windows_path.h"
#include "platform/wine/wine_host.h"
#include "support/temp_prefix.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

struct TempSystem::State {
    TempPrefix prefix;
    platform::wine::WineHost host{prefix.path()};
    std::vector<char> other_drives;
};

TempSystem::TempSystem() : m_state(std::make_unique<State>()) {}

TempSystem::~TempSystem() = default;

platform::Host& TempSystem::host() {
    return m_state->host;
}

const platform::Host& TempSystem::host() const {
    return m_state->host;
}

fs::path TempSystem::windows_directory() const {
    return m_state->prefix.windows_directory();
}

fs::path TempSystem::host_path(std::string_view windows_path) const {
    const std::optional<fs::path> path = m_state->host.to_host(windows_path);
    if (!path)
        throw std::invalid_argument("no drive for " + std::string(windows_path));
    return *path;
}

void TempSystem::hide(std::string_view windows_path) const {
    if (host_path(windows_path).filename().string().front() != '.')
        throw std::invalid_argument("only names starting with a dot are hidden on a Wine prefix");
}

bool TempSystem::can_make_drives() const {
    return true;
}

void TempSystem::add_drive(char letter, DriveKind kind, std::string_view label) {
    // The prefix's a: and b: are its removable drives, whatever their links point to.
    if ((kind == DriveKind::Removable) != (letter == 'a' || letter == 'b'))
        throw std::invalid_argument("a Wine prefix's removable drives are a: and b:");
    const fs::path root = m_state->prefix.path() / "drives" / std::string(1, letter);
    if (kind != DriveKind::NoDisk) {
        fs::create_directories(root);
        if (!label.empty())
            test_support::write_file(root / ".windows-label", std::string(label) + "\n");
    }
    m_state->prefix.add_drive(letter, root);
}

void TempSystem::remove_drive(char letter) {
    fs::remove(m_state->prefix.path() / "dosdevices" / (std::string(1, letter) + ":"));
}

const std::vector<char>& TempSystem::other_drives() const {
    return m_state->other_drives;
}

const fs::path& TempSystem::wine_prefix() const {
    return m_state->prefix.path();
}

void TempSystem::set_current_folder(std::string_view windows_path) {
    m_state->host.set_current_folder(windows_path);
}

} // namespace test_support
