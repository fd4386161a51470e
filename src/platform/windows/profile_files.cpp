#include "platform/profile_files.h"

#include "platform/windows/wide_text.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include <windows.h>

namespace platform::profile_files {
namespace {

namespace fs = std::filesystem;

// An open file, closed with the object unless closed before.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (valid())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Closing can report a late write error, so the writer checks it.
    bool close() {
        const HANDLE handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement takes over from the file it replaces. ReplaceFileW keeps them
// itself on Windows; Wine's renames the new file over the old, so the new file is made with them.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Characters no Windows file name holds; ':' would name a stream of another file.
bool is_file_name(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    return !name.empty();
}

std::wstring path_in(const fs::path& folder, std::string_view name) {
    std::wstring path = folder.native();
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    path += windows::to_wide(name);
    return path;
}

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The whole file at once: one read of one byte more than the file holds comes back short,
// which shows the end without a further read.
std::optional<std::string> read_all(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFE)
        return std::nullopt;
    const auto expected = static_cast<std::size_t>(size.QuadPart);
    std::string bytes(expected + 1, '\0');
    std::size_t length = 0;
    while (true) {
        if (length == bytes.size())
            bytes.resize(bytes.size() * 2);
        DWORD count = 0;
        if (!::ReadFile(file, bytes.data() + length, static_cast<DWORD>(bytes.size() - length), &count,
                        nullptr))
            return std::nullopt;
        length += count;
        if (count == 0 || (length >= expected && length < bytes.size()))
            break;
    }
    bytes.resize(length);
    return bytes;
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD count = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &count, nullptr) || count == 0)
            return false;
        bytes.remove_prefix(count);
    }
    return true;
}

struct ExistingFile {
    std::string bytes;
    std::optional<DWORD> attributes; // empty when there is no file yet
};

// The file as it is now. std::nullopt when it exists but cannot be read: it must then not be replaced.
std::optional<ExistingFile> read_existing(const std::wstring& path) {
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        if (is_missing(::GetLastError()))
            return ExistingFile{};
        return std::nullopt;
    }
    // The basic information alone: the full one also asks for the volume's serial number, which
    // costs more than the rest of an unchanged write under Wine.
    FILE_BASIC_INFO information{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &information, sizeof information) ||
        (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    auto bytes = read_all(file.get());
    if (!bytes)
        return std::nullopt;
    return ExistingFile{std::move(*bytes), information.FileAttributes};
}

// A read-only file is not replaced, although renaming over it would be possible: by its
// attribute, or by its security descriptor, which only opening it for writing tells. Nor is a
// file another program holds without letting it be deleted: ReplaceFileW would fail after the
// new file is written (and Wine's leaves a file of its own behind).
bool may_replace(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return false;
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

// "NAME.xxxxxxxx.tmp" beside the file, unique among this process's writes and, by the process
// id, among concurrent writers.
std::wstring temporary_path(const fs::path& folder, std::string_view name, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08lx%04x.tmp",
                  static_cast<unsigned long>(::GetCurrentProcessId()), (counter++ + attempt) & 0xFFFF);
    return path_in(folder, std::string(name) + suffix);
}

// Writes `bytes` to a new file beside `target`, flushes it and puts it in the target's place:
// ReplaceFileW over an existing file, a write-through move where there is none. On failure the
// temporary file is removed and `target` is untouched.
bool replace_file(const fs::path& folder, std::string_view name, const std::wstring& target,
                  std::string_view bytes, std::optional<DWORD> old_attributes) {
    const DWORD attributes = old_attributes ? (*old_attributes & kept_attributes) : 0;
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporary_path(folder, name, attempt);
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    FileHandle file(created);
    if (!file.valid())
        return false;

    bool written = write_all(file.get(), bytes) && ::FlushFileBuffers(file.get());
    written = file.close() && written;
    if (written) {
        if (old_attributes) {
            written = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr);
            // Without a backup name this one failure leaves the old file gone and the new one in
            // its own name: putting it in place finishes the replacement.
            if (!written && ::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                written = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        } else {
            written = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        }
    }
    if (!written)
        ::DeleteFileW(temporary.c_str());
    return written;
}

} // namespace

fs::path find(const fs::path& folder, std::string_view name) {
    // The file system itself ignores case; the lookup only gives back the disk's spelling.
    if (is_file_name(name)) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileExW(path_in(folder, name).c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            return folder / found.cFileName;
        }
    }
    return folder / windows::to_wide(name);
}

std::optional<std::string> read(const fs::path& folder, std::string_view name) {
    if (!is_file_name(name))
        return std::nullopt;
    FileHandle file(::CreateFileW(path_in(folder, name).c_str(), GENERIC_READ, share_all, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return is_missing(::GetLastError()) ? std::optional<std::string>(std::string()) : std::nullopt;
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return std::nullopt;
    return read_all(file.get());
}

bool read_bytes(const fs::path& folder, std::string_view name, FileBytes& bytes) {
    const std::optional<std::string> text = read(folder, name);
    if (!text)
        return false;
    std::memcpy(bytes.make_room(text->size()), text->data(), text->size());
    bytes.set_size(text->size());
    return true;
}

bool update(const fs::path& folder, std::string_view name, const EditChange& change) {
    return update(folder, name, Change([&](std::string_view old_bytes) -> std::optional<std::string> {
                      const std::optional<ProfileEdit> edit = change(old_bytes);
                      if (!edit)
                          return std::nullopt;
                      return edit->applied_to(old_bytes);
                  }));
}

// Not yet on Windows: the temporary names carry the writer's process id (temporary_path), but
// nothing looks for those of writers that are gone.
void remove_abandoned_temporaries(const fs::path&) {}

bool update(const fs::path& folder, std::string_view name, const Change& change) {
    if (!is_file_name(name))
        return false;
    const std::wstring target = path_in(folder, name);
    const auto existing = read_existing(target);
    if (!existing)
        return false;
    const auto bytes = change(existing->bytes);
    if (!bytes)
        return false;
    if (existing->attributes && *bytes == existing->bytes)
        return true;
    if (existing->attributes && !may_replace(target, *existing->attributes))
        return false;
    // The file keeps the name as the disk spells it, whatever case the name was asked in.
    return replace_file(folder, name, find(folder, name).native(), *bytes, existing->attributes);
}

} // namespace platform::profile_files
