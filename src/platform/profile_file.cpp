#include "platform/profile_file.h"

#include "platform/encoding.h"
#include "platform/profile_text.h"
#include "platform/text.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// An open file descriptor, closed with the object unless closed before.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return m_descriptor >= 0; }
    int get() const { return m_descriptor; }
    // Closing can report a late write error, so the writer checks it.
    bool close() {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

bool is_bare_name(std::string_view file) {
    return !file.empty() && file != "." && file != ".." &&
           file.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// `status`: the file's, when the caller has it already.
std::optional<std::string> read_all(int descriptor, const struct stat* status = nullptr) {
    struct stat own_status {};
    if (!status && ::fstat(descriptor, &own_status) == 0)
        status = &own_status;
    const std::size_t expected =
        status && status->st_size > 0 ? static_cast<std::size_t>(status->st_size) : 0;
    // One byte more than the file holds, so that the read that reaches the end comes back short
    // and no further read is needed to see the end.
    std::string bytes(expected + 1, '\0');
    std::size_t length = 0;
    while (true) {
        if (length == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(descriptor, bytes.data() + length, bytes.size() - length);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        length += static_cast<std::size_t>(count);
        if (count == 0 || (length >= expected && length < bytes.size()))
            break;
    }
    bytes.resize(length);
    return bytes;
}

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Whether this user may change `path`. Root passes every access check, so the permission bits
// are checked as well: a file or folder that nobody may write is not replaced, as on Windows.
bool may_write(const fs::path& path, const struct stat& status, int access_mode) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), access_mode) == 0;
}

struct ExistingFile {
    std::string bytes;
    std::optional<struct stat> status; // empty when there is no file yet
};

// The file as it is now. std::nullopt when it exists but cannot be read: it must then not be replaced.
std::optional<ExistingFile> read_existing(const char* path) {
    FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT)
            return ExistingFile{};
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    auto bytes = read_all(file.get(), &status);
    if (!bytes)
        return std::nullopt;
    return ExistingFile{std::move(*bytes), status};
}

// ".NAME.xxxxxx" beside the file: hidden, and unique among concurrent writers.
std::string temporary_name(const fs::path& target, unsigned attempt) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> random{};
    if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) != static_cast<ssize_t>(random.size())) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        auto seed = static_cast<unsigned long long>(now.tv_nsec) ^
                    (static_cast<unsigned long long>(::getpid()) << 20) ^ attempt;
        for (auto& byte : random) {
            byte = static_cast<unsigned char>(seed);
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    for (unsigned char byte : random)
        name += alphabet[byte % alphabet.size()];
    return name;
}

void sync_folder(const fs::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
}

// Writes `bytes` to a new file beside `target`, flushes it and renames it over `target`, so that
// a reader or a crash sees the old file or the new one, never a mix. On failure the temporary
// file is removed and `target` is untouched.
bool replace_file(const fs::path& target, std::string_view bytes,
                  const std::optional<struct stat>& old_status) {
    const fs::path folder = target.parent_path();
    fs::path temporary;
    int descriptor = -1;
    for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = folder / temporary_name(target, attempt);
        // 0666 less the umask, as a file created in place would get.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    FileDescriptor file(descriptor);
    if (!file.valid())
        return false;

    bool written = write_all(file.get(), bytes);
    if (written && old_status) {
        written = ::fchmod(file.get(), old_status->st_mode & 0777) == 0;
        if (::fchown(file.get(), old_status->st_uid, old_status->st_gid) != 0) {
            // Only root may give a file away; otherwise the new file stays ours, as any rewrite would.
        }
    }
    written = written && ::fsync(file.get()) == 0;
    written = file.close() && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder(folder);
    return true;
}

} // namespace

ProfileStore::ProfileStore(std::filesystem::path windows_directory)
    : m_windows_directory(std::move(windows_directory)) {}

std::filesystem::path ProfileStore::host_path(std::string_view file) const {
    const fs::path exact = m_windows_directory / fs::path(std::string(file));
    std::error_code error;
    if (fs::symlink_status(exact, error).type() != fs::file_type::not_found && !error)
        return exact;
    // As on Windows, a file whose name differs only in ASCII case is the same file. Of several such
    // files the first in byte order is taken, so that the choice does not depend on the folder's order.
    std::optional<std::string> found;
    for (fs::directory_iterator entry(m_windows_directory, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (equal_ignoring_ascii_case(name, file) && (!found || name < *found))
            found = std::move(name);
    }
    return found ? m_windows_directory / *found : exact;
}

std::string ProfileStore::get(std::string_view file, std::string_view section, std::string_view key) const {
    if (!is_bare_name(file))
        return {};
    // The exact spelling first, so that only a miss costs a look through the folder; the path is
    // a plain string because a path object would cost more than parsing the file.
    std::string exact = m_windows_directory.native();
    exact += '/';
    exact += file;
    int opened = ::open(exact.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT)
        opened = ::open(host_path(file).c_str(), O_RDONLY | O_CLOEXEC);
    FileDescriptor descriptor(opened);
    if (!descriptor.valid())
        return {};
    const auto bytes = read_all(descriptor.get());
    if (!bytes)
        return {};
    return m_converter.to_utf8(
        profile_read(*bytes, m_converter.to_cp932(section), m_converter.to_cp932(key)));
}

bool ProfileStore::write(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value) {
    if (!is_bare_name(file))
        return false;
    // The exact spelling first, as get() looks; a plain string until the file must change, as
    // most writes leave it as it is and a path object would cost more than parsing the file.
    std::string target = m_windows_directory.native();
    target += '/';
    target += file;
    struct stat link_status {};
    bool found = ::lstat(target.c_str(), &link_status) == 0;
    if (!found) {
        target = host_path(file).native();
        found = ::lstat(target.c_str(), &link_status) == 0;
    }
    if (found && S_ISLNK(link_status.st_mode)) {
        // Replace the file the link points to, not the link.
        std::error_code error;
        target = fs::canonical(target, error).native();
        if (error)
            return false;
    }

    const auto existing = read_existing(target.c_str());
    if (!existing)
        return false;
    const auto bytes = profile_write(existing->bytes, m_converter.to_cp932(section),
                                     m_converter.to_cp932(key), m_converter.to_cp932(value));
    if (!bytes)
        return false;
    if (existing->status && *bytes == existing->bytes)
        return true;
    const fs::path target_path(std::move(target));
    if (existing->status && !may_write(target_path, *existing->status, W_OK))
        return false;
    struct stat folder_status {};
    const fs::path folder = target_path.parent_path();
    if (::stat(folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode) ||
        !may_write(folder, folder_status, W_OK | X_OK))
        return false;
    return replace_file(target_path, *bytes, existing->status);
}

} // namespace platform
