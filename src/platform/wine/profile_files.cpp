#include "platform/profile_files.h"

#include "platform/wine/file_names.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile_files {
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

fs::path find(const fs::path& folder, std::string_view name) {
    return folder / wine::find_entry(folder, name).value_or(std::string(name));
}

std::optional<std::string> read(const fs::path& folder, std::string_view name) {
    // The exact spelling first, so that only a miss costs a look through the folder; the path is
    // a plain string because a path object would cost more than parsing the file.
    std::string exact = folder.native();
    exact += '/';
    exact += name;
    int opened = ::open(exact.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT)
        opened = ::open(find(folder, name).c_str(), O_RDONLY | O_CLOEXEC);
    FileDescriptor descriptor(opened);
    if (!descriptor.valid())
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    return read_all(descriptor.get());
}

bool update(const fs::path& folder, std::string_view name, const Change& change) {
    // The exact spelling first, as read() looks; a plain string until the file must change, as
    // most writes leave it as it is and a path object would cost more than parsing the file.
    std::string target = folder.native();
    target += '/';
    target += name;
    struct stat link_status {};
    bool found = ::lstat(target.c_str(), &link_status) == 0;
    if (!found) {
        target = find(folder, name).native();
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
    const auto bytes = change(existing->bytes);
    if (!bytes)
        return false;
    if (existing->status && *bytes == existing->bytes)
        return true;
    const fs::path target_path(std::move(target));
    if (existing->status && !may_write(target_path, *existing->status, W_OK))
        return false;
    struct stat folder_status {};
    const fs::path target_folder = target_path.parent_path();
    if (::stat(target_folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode) ||
        !may_write(target_folder, folder_status, W_OK | X_OK))
        return false;
    return replace_file(target_path, *bytes, existing->status);
}

} // namespace platform::profile_files
