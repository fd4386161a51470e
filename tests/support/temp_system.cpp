#include "support/temp_system.h"

#include "platform/windows_path.h"

#include <algorithm>

namespace test_support {

namespace fs = std::filesystem;

void TempSystem::write_windows_file(std::string_view name, std::string_view bytes) const {
    test_support::write_file(windows_directory() / fs::path(std::u8string(name.begin(), name.end())), bytes);
}

std::string TempSystem::read_windows_file(std::string_view name) const {
    return read_file(windows_directory() / fs::path(std::u8string(name.begin(), name.end())));
}

bool TempSystem::windows_file_exists(std::string_view name) const {
    return fs::exists(windows_directory() / fs::path(std::u8string(name.begin(), name.end())));
}

void TempSystem::remove_windows_file(std::string_view name) const {
    fs::remove(windows_directory() / fs::path(std::u8string(name.begin(), name.end())));
}

std::vector<std::string> TempSystem::windows_directory_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(windows_directory())) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void TempSystem::make_folders(const std::vector<std::string>& windows_paths) const {
    for (const std::string& path : windows_paths)
        fs::create_directories(host_path(path));
}

void TempSystem::write_file(std::string_view windows_path, std::string_view bytes) const {
    const fs::path path = host_path(windows_path);
    fs::create_directories(path.parent_path());
    test_support::write_file(path, bytes);
}

void TempSystem::add_floppy_labelled_and_empty_drives() {
    add_drive('a', DriveKind::Removable, "FLOPPY");
    add_drive('d', DriveKind::Fixed, "競馬データ");
    add_drive('e', DriveKind::NoDisk);
}

void TempSystem::remove(std::string_view windows_path) const {
    fs::remove_all(host_path(windows_path));
}

std::vector<std::string> own_drive_entries(const TempSystem& system,
                                           const std::vector<std::string>& entries) {
    std::vector<std::string> own;
    for (const std::string& entry : entries) {
        const auto& others = system.other_drives();
        if (entry.empty() || std::find(others.begin(), others.end(), entry.front()) == others.end())
            own.push_back(entry);
    }
    return own;
}

} // namespace test_support
