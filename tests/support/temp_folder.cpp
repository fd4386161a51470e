#include "support/temp_folder.h"

#include <random>
#include <string>

namespace test_support {

TempFolder::TempFolder(std::string_view prefix) {
    // A name nobody has taken: create_directory makes it only where there is none.
    std::random_device random;
    do {
        m_path = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
}

TempFolder::~TempFolder() {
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

} // namespace test_support
