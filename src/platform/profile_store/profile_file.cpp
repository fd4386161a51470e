#include "platform/profile_store/profile_file.h"

#include "platform/profile_store/profile_files.h"
#include "platform/profile_store/profile_text.h"
#include "platform/profile_store/profile_utf16.h"

#include <exception>
#include <system_error>

namespace platform {
namespace {

// Far more than the program's own names; beyond it the names are converted afresh.
constexpr std::size_t max_names = 1024;

bool is_bare_name(std::string_view file) {
    if (file.empty() || (file[0] == '.' && (file.size() == 1 || (file.size() == 2 && file[1] == '.'))))
        return false;
    return file.find('/') == std::string_view::npos && file.find('\\') == std::string_view::npos &&
           file.find('\0') == std::string_view::npos;
}

// Whether the folder holds the file, named ignoring ASCII case.
bool holds(const std::filesystem::path& folder, std::string_view file) {
    std::error_code error;
    return std::filesystem::symlink_status(profile_files::find(folder, file), error).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace

ProfileStore::ProfileStore(std::filesystem::path windows_directory)
    : ProfileStore(std::make_shared<FolderPlaces>(std::move(windows_directory))) {}

ProfileStore::ProfileStore(std::shared_ptr<const ProfilePlaces> places) : m_places(std::move(places)) {
    for (const std::filesystem::path& folder : m_places->folders())
        profile_files::remove_abandoned_temporaries(folder);
}

const std::filesystem::path& ProfileStore::folder_of(std::string_view file) const {
    const ProfilePlace& place = m_places->place(file);
    if (place.copy_folder && holds(*place.copy_folder, file))
        return *place.copy_folder;
    return place.folder;
}

std::filesystem::path ProfileStore::host_path(std::string_view file) const {
    return profile_files::find(folder_of(file), file);
}

std::vector<std::filesystem::path> ProfileStore::folders_of(std::string_view file) const {
    const ProfilePlace& place = m_places->place(file);
    if (!place.copy_folder)
        return {place.folder};
    return {*place.copy_folder, place.folder};
}

FileResult ProfileStore::read_file(std::string_view file, profile_files::FileBytes& bytes) const {
    if (!is_bare_name(file))
        return profile_files::refused(ErrorNumber::InvalidName, m_places->place(file).folder);
    return profile_files::read_bytes(folder_of(file), file, bytes);
}

FileResult ProfileStore::update_file(std::string_view file, const profile_files::EditChange& change) {
    if (!is_bare_name(file))
        return profile_files::refused(ErrorNumber::InvalidName, m_places->place(file).folder);
    const ProfilePlace& place = m_places->place(file);
    if (!place.copy_folder)
        return profile_files::update(place.folder, file, change);
    if (holds(*place.copy_folder, file))
        return profile_files::update(*place.copy_folder, file, change);
    FileResult written = profile_files::update(place.folder, file, change);
    // Windows puts a write of a virtualized program into the copy only where the real file
    // refuses it for want of access; any other failure stays the write's.
    if (written || written.number() != ErrorNumber::AccessDenied)
        return written;
    return update_copy(place, file, change);
}

FileResult ProfileStore::update_copy(const ProfilePlace& place, std::string_view file,
                                     const profile_files::EditChange& change) {
    // A folder that cannot be made is told by the write into it.
    std::error_code ignored;
    std::filesystem::create_directories(*place.copy_folder, ignored);
    profile_files::FileBytes real;
    if (FileResult read = profile_files::read_bytes(place.folder, file, real); !read)
        return read;
    const bool missing = !holds(*place.copy_folder, file);
    return profile_files::update(*place.copy_folder, file,
                                 [&](std::string_view old_bytes) -> std::optional<ProfileEdit> {
                                     // A copy another program made meanwhile is written as it is.
                                     if (!missing || !old_bytes.empty())
                                         return change(old_bytes);
                                     // The copy starts as the real file's bytes, and the write's change is
                                     // made on them.
                                     auto edit = change(real.view());
                                     if (!edit)
                                         return std::nullopt;
                                     std::string bytes(real.view());
                                     bytes.replace(edit->begin, edit->end - edit->begin, edit->text);
                                     return ProfileEdit{0, 0, std::move(bytes)};
                                 });
}

const std::string& ProfileStore::cp932_name(std::string_view utf8) const {
    if (const auto found = m_names.find(utf8); found != m_names.end())
        return found->second;
    return m_names.emplace(std::string(utf8), m_converter.to_cp932(utf8)).first->second;
}

std::pair<const std::string&, const std::string&> ProfileStore::cp932_names(std::string_view section,
                                                                            std::string_view key) const {
    if (m_names.size() + 2 > max_names)
        m_names.clear();
    const std::string& section_name = cp932_name(section);
    return {section_name, cp932_name(key)};
}

std::array<const std::string*, 3> ProfileStore::write_texts(std::string_view section, std::string_view key,
                                                            std::string_view value) const {
    if (m_names.size() + 3 > max_names)
        m_names.clear();
    const std::string* section_name = &cp932_name(section);
    const std::string* key_name = &cp932_name(key);
    return {section_name, key_name, &cp932_name(value)};
}

std::string ProfileStore::utf16_of(std::string_view cp932) const {
    return utf8_to_utf16le(m_converter.to_utf8(cp932));
}

std::string ProfileStore::value_in(std::string_view bytes, std::string_view section, std::string_view key,
                                   ProfileIndex* index) const {
    const auto [section_name, key_name] = cp932_names(section, key);
    if (!is_utf16_profile(bytes))
        return m_converter.to_utf8(index ? index->read(bytes, section_name, key_name)
                                         : profile_read(bytes, section_name, key_name));
    // Returned as the narrow reader returns it: in code page 932, cut to its buffer.
    const std::string value =
        utf16le_to_utf8(profile_read_utf16(bytes, utf16_of(section_name), utf16_of(key_name)));
    return m_converter.to_utf8(cut_to_result_buffer(m_converter.to_cp932(value)));
}

std::optional<ProfileEdit> ProfileStore::edit_in(std::string_view bytes, std::string_view section,
                                                 std::string_view key, std::string_view value_bytes) const {
    if (!is_utf16_profile(bytes))
        return profile_edit(bytes, section, key, value_bytes);
    return profile_edit_utf16(bytes, utf16_of(section), utf16_of(key), utf16_of(value_bytes));
}

std::string ProfileStore::get(std::string_view file, std::string_view section, std::string_view key) const {
    profile_files::FileBytes bytes;
    if (!read_file(file, bytes))
        return {};
    return value_in(bytes.view(), section, key, nullptr);
}

FileResult ProfileStore::write(std::string_view file, std::string_view section, std::string_view key,
                               std::string_view value) {
    // Named references, not a structured binding: lambdas capture those only from C++20 on, which
    // not every compiler of the builds has.
    const auto names = cp932_names(section, key);
    const std::string& section_name = names.first;
    const std::string& key_name = names.second;
    const std::string value_bytes = m_converter.to_cp932(value);
    return update_file(file, [&](std::string_view old_bytes) {
        return edit_in(old_bytes, section_name, key_name, value_bytes);
    });
}

ProfileTransaction::ProfileTransaction(ProfileStore& store, std::string_view file)
    : m_store(store), m_file(file) {}

void ProfileTransaction::start(std::optional<std::string_view> bytes) {
    m_readable = bytes.has_value();
    if (m_readable)
        m_unreadable = {};
    m_bytes.assign(bytes.value_or(std::string_view()));
    m_changed = false;
    m_base.clear();
    m_index.reset();
}

ProfileIndex* ProfileTransaction::index() {
    if (is_utf16_profile(m_bytes))
        return nullptr;
    if (!m_index)
        m_index.emplace(m_bytes);
    return &*m_index;
}

std::string ProfileTransaction::get(std::string_view section, std::string_view key) {
    if (!m_readable)
        return {};
    return m_store.value_in(m_bytes, section, key, index());
}

FileResult ProfileTransaction::write(std::string_view section, std::string_view key, std::string_view value) {
    if (!m_readable)
        return m_unreadable;
    if (m_finished)
        return profile_files::refused(ErrorNumber::InvalidParameter, m_store.host_path(m_file));
    // The values of a run are few, as its names are: converted once each.
    const auto [section_name, key_name, value_text] = m_store.write_texts(section, key, value);
    const std::string& value_bytes = *value_text;
    // Most writes of a run change nothing: those are told by the index, which they keep.
    if (m_index && m_index->leaves_unchanged(m_bytes, *section_name, *key_name, value_bytes))
        return {};
    const auto edit = m_store.edit_in(m_bytes, *section_name, *key_name, value_bytes);
    if (!edit)
        return profile_files::refused(ErrorNumber::InvalidParameter, m_store.host_path(m_file));
    if (edit->changes(m_bytes)) {
        if (!m_changed)
            m_base = m_bytes;
        m_changed = true;
        m_bytes.replace(edit->begin, edit->end - edit->begin, edit->text);
        m_index.reset();
    }
    return {};
}

FileResult ProfileTransaction::run(const std::function<void()>& steps) {
    {
        profile_files::FileBytes bytes;
        m_unreadable = m_store.read_file(m_file, bytes);
        start(m_unreadable ? std::optional(bytes.view()) : std::nullopt);
    }
    steps();
    if (!m_readable || !m_changed) {
        m_finished = true;
        return m_unreadable;
    }
    std::exception_ptr failure;
    bool nothing_to_write = false;
    FileResult written = m_store.update_file(
        m_file, profile_files::whole_file([&](std::string_view old_bytes) -> std::optional<std::string> {
            if (old_bytes != m_base) {
                start(old_bytes);
                try {
                    steps();
                } catch (...) {
                    failure = std::current_exception();
                    return std::nullopt;
                }
                // Steps that change nothing in the new bytes leave the file as it is.
                nothing_to_write = !m_changed;
                if (nothing_to_write)
                    return std::nullopt;
            }
            return m_bytes;
        }));
    if (nothing_to_write)
        written = {};
    m_finished = true;
    if (failure)
        std::rethrow_exception(failure);
    return written;
}

} // namespace platform
