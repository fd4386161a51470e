#include "support/temp_prefix.h"

#include <cstdlib>
#include <stdexcept>

namespace test_support {

TempPrefix::TempPrefix() {
    std::string pattern = (std::filesystem::temp_directory_path() / "racefeed-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
    std::filesystem::create_directories(windows_directory());
    std::filesystem::create_directories(m_path / "dosdevices");
    add_drive('c', "../drive_c");
}

TempPrefix::~TempPrefix() {
    std::error_code ignored;
    // Tests make files and folders read-only; give the owner write access back first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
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
    std::filesystem::create_symlink(target, m_path / "dosdevices" / (std::string(1, letter) + ":"));
}

} // namespace test_support
