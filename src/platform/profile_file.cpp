/*
 * Reads and writes single values of profile files in one Windows directory, translating between
 * the caller's UTF-8 and the encoding of the file, code page 932 or UTF-16. A get loads the file
 * and looks the value up in its bytes; a write hands profile_files::update an edit of the old
 * bytes. Both refuse a name that is not bare, then take section and key from a cache of converted
 * names, which const calls fill too.
 */
#include "platform/profile_file.h"

#include "platform/profile_files.h"
#include "platform/profile_text.h"
#include "platform/profile_utf16.h"

namespace platform {
namespace {

// Far more than the program's own names; beyond it the names are converted afresh.
constexpr std::size_t max_names = 1024;

bool is_bare_name(std::string_view file) {
    // The length 3 is spelled out because the set ends in a NUL, where a plain literal would be
    // cut short.
    return !file.empty() && file != "." && file != ".." &&
           file.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace

ProfileStore::ProfileStore(std::filesystem::path windows_directory)
    : m_windows_directory(std::move(windows_directory)) {
    profile_files::remove_abandoned_temporaries(m_windows_directory);
}

std::filesystem::path ProfileStore::host_path(std::string_view file) const {
    return profile_files::find(m_windows_directory, file);
}

const ProfileStore::FileName& ProfileStore::file_name(std::string_view utf8) const {
    if (const auto found = m_names.find(utf8); found != m_names.end())
        return found->second;
    std::string cp932 = m_converter.to_cp932(utf8);
    // Made from the code page 932 bytes, not from `utf8`, so that a character lost to "?" is lost
    // in both forms.
    std::string utf16 = utf8_to_utf16le(m_converter.to_utf8(cp932));
    return m_names.emplace(std::string(utf8), FileName{std::move(cp932), std::move(utf16)}).first->second;
}

std::pair<const ProfileStore::FileName&, const ProfileStore::FileName&>
ProfileStore::file_names(std::string_view section, std::string_view key) const {
    // Must come before the first lookup, or it would destroy the entry section_name refers to. At
    // 1022 names two more fit; at 1023 the cache is emptied.
    if (m_names.size() + 2 > max_names)
        m_names.clear();
    const FileName& section_name = file_name(section);
    return {section_name, file_name(key)};
}

std::string ProfileStore::get(std::string_view file, std::string_view section, std::string_view key) const {
    if (!is_bare_name(file))
        return {};
    const auto bytes = profile_files::read_bytes(m_windows_directory, file);
    if (!bytes)
        return {};
    const std::string_view text = bytes->view();
    const auto [section_name, key_name] = file_names(section, key);
    if (!is_utf16_profile(text))
        return m_converter.to_utf8(profile_read(text, section_name.cp932, key_name.cp932));
    // Returned as the narrow reader returns it: in code page 932, cut to its buffer.
    const std::string value = utf16le_to_utf8(profile_read_utf16(text, section_name.utf16, key_name.utf16));
    return m_converter.to_utf8(cut_to_result_buffer(m_converter.to_cp932(value)));
}

bool ProfileStore::write(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value) {
    if (!is_bare_name(file))
        return false;
    const auto [section_name, key_name] = file_names(section, key);
    const std::string value_bytes = m_converter.to_cp932(value);
    // Can be called again with newer bytes, so encoding and edit are worked out from the bytes
    // passed in.
    return profile_files::update(m_windows_directory, file, [&](std::string_view old_bytes) {
        if (!is_utf16_profile(old_bytes))
            return profile_edit(old_bytes, section_name.cp932, key_name.cp932, value_bytes);
        return profile_edit_utf16(old_bytes, section_name.utf16, key_name.utf16,
                                  utf8_to_utf16le(m_converter.to_utf8(value_bytes)));
    });
}

} // namespace platform
