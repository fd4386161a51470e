#pragma once

#include "platform/host.h"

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

// The system's drives, folders and process start, with the profiles in another folder than
// the real Windows directory, so that tests and tools leave the machine's own profiles alone.
class ScratchHost final : public platform::Host {
public:
    ScratchHost(const platform::Host& system, std::filesystem::path windows_directory)
        : m_system(system), m_windows_directory(std::move(windows_directory)) {}

    std::filesystem::path windows_directory() const override { return m_windows_directory; }
    std::vector<platform::Drive> drives() const override { return m_system.drives(); }
    std::optional<platform::Drive> drive(char letter) const override { return m_system.drive(letter); }
    std::optional<std::string> existing_folder(std::string_view path) const override {
        return m_system.existing_folder(path);
    }
    std::vector<std::string> subfolders(std::string_view path) const override {
        return m_system.subfolders(path);
    }
    std::string current_folder(char letter) const override { return m_system.current_folder(letter); }
    char current_drive() const override { return m_system.current_drive(); }
    void start_command_line(std::string_view command_line) const override {
        m_system.start_command_line(command_line);
    }

private:
    const platform::Host& m_system;
    std::filesystem::path m_windows_directory;
};

} // namespace tools
