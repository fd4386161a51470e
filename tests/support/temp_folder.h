#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace tools {

// A fresh folder under the system's temporary folder, removed again with the object.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix) {
        std::random_device random;
        do {
            m_path =
                std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace tools
