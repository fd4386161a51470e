#pragma once

#include "support/files.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// A Wine prefix in a fresh temporary folder, removed again with the object: drive_c/windows,
// dosdevices/c: -> ../drive_c. Tests add files and drives as they need them.
class TempPrefix {
public:
    TempPrefix();

    const std::filesystem::path& path() const { return m_folder.path(); }
    std::filesystem::path windows_directory() const { return path() / "drive_c" / "windows"; }
    std::filesystem::path drive_c() const { return path() / "drive_c"; }

    // A file in the Windows directory, its bytes as given (code page 932).
    void write_windows_file(std::string_view name, std::string_view bytes) const;
    std::string read_windows_file(std::string_view name) const;
    bool windows_file_exists(std::string_view name) const;

    // dosdevices/<letter>: -> target (relative or absolute, need not exist).
    void add_drive(char letter, const std::filesystem::path& target) const;

private:
    TempFolder m_folder;
};

} // namespace test_support
