#include "support/temp_prefix.h"

namespace test_support {

TempPrefix::TempPrefix() {
    std::filesystem::create_directories(windows_directory());
    std::filesystem::create_directories(path() / "dosdevices");
    add_drive('c', "../drive_c");
}

void TempPrefix::write_windows_file(std::string_view name, std::string_view bytes) const {
    write_file(windows_directory() / std::string(name), bytes);
}

std::string TempPrefix::read_windows_file(std::string_view name) const {
    return read_file(windows_directory() / std::string(name));
}

bool TempPrefix::windows_file_exists(std::string_view name) const {
    return std::filesystem::exists(windows_directory() / std::string(name));
}

void TempPrefix::add_drive(char letter, const std::filesystem::path& target) const {
    std::filesystem::create_symlink(target, path() / "dosdevices" / (std::string(1, letter) + ":"));
}

} // namespace test_support
