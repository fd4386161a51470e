#include "platform/profile_file.h"

#include "platform/profile_files.h"
#include "platform/profile_text.h"

namespace platform {
namespace {

bool is_bare_name(std::string_view file) {
    return !file.empty() && file != "." && file != ".." &&
           file.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace

ProfileStore::ProfileStore(std::filesystem::path windows_directory)
    : m_windows_directory(std::move(windows_directory)) {}

std::filesystem::path ProfileStore::host_path(std::string_view file) const {
    return profile_files::find(m_windows_directory, file);
}

std::string ProfileStore::get(std::string_view file, std::string_view section, std::string_view key) const {
    if (!is_bare_name(file))
        return {};
    const auto bytes = profile_files::read(m_windows_directory, file);
    if (!bytes)
        return {};
    return m_converter.to_utf8(
        profile_read(*bytes, m_converter.to_cp932(section), m_converter.to_cp932(key)));
}

bool ProfileStore::write(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value) {
    if (!is_bare_name(file))
        return false;
    const std::string section_bytes = m_converter.to_cp932(section);
    const std::string key_bytes = m_converter.to_cp932(key);
    const std::string value_bytes = m_converter.to_cp932(value);
    return profile_files::update(m_windows_directory, file, [&](std::string_view old_bytes) {
        return profile_write(old_bytes, section_bytes, key_bytes, value_bytes);
    });
}

} // namespace platform
