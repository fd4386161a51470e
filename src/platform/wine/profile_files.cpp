#include "platform/profile_store/profile_files.h"

#include "platform/wine/file_error.h"
#include "platform/wine/file_names.h"
#include "platform/wine/profile_attributes.h"
#include "platform/wine/profile_lock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::profile_files {
namespace {

namespace fs = std::filesystem;
using wine::file_error;
using wine::FolderLock;

// The errno of the call that just failed; a write that wrote nothing sets none.
int last_error() {
    return errno != 0 ? errno : EIO;
}

// An open file descriptor, closed with the object unless closed before.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }

    bool valid() const { return m_descriptor >= 0; }
    int get() const { return m_descriptor; }
    // Closing can report a late write error, so the writer checks it.
    bool close() {
        const int descriptor = std::exchange(m_descriptor, -1);
        return ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The clock the kernel stamps files with, at its own resolution.
std::int64_t coarse_now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

FileStamp stamp_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The path a path comes to once every link on it is followed, each target taken from the link's
// own folder; the last one need not exist. std::nullopt for a loop or a chain too long.
std::optional<std::string> follow_links(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folder_of(path) + "/" + target;
    }
    return std::nullopt;
}

// Reads up to `capacity` bytes. A read of a regular file that comes back short has reached its
// end, so a capacity of one byte more than the file holds needs a single read.
bool read_all(int descriptor, char* data, std::size_t capacity, std::size_t& length) {
    length = 0;
    while (length < capacity) {
        const ssize_t count = ::read(descriptor, data + length, capacity - length);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        length += static_cast<std::size_t>(count);
        if (count == 0 || length < capacity)
            break;
    }
    return true;
}

// Whether the file holds exactly `bytes` once more, read from its start again.
bool holds_again(int descriptor, std::string_view bytes) {
    char chunk[4096];
    for (std::size_t at = 0;; at += sizeof chunk) {
        const std::size_t wanted =
            std::min(sizeof chunk, bytes.size() - at) + (at + sizeof chunk > bytes.size());
        const ssize_t count = ::pread(descriptor, chunk, wanted, static_cast<off_t>(at));
        if (count < 0 || std::string_view(chunk, static_cast<std::size_t>(count)) != bytes.substr(at, wanted))
            return false;
        if (at + sizeof chunk > bytes.size())
            return true;
    }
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

bool write_all_at(int descriptor, std::string_view bytes, std::size_t offset) {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += static_cast<std::size_t>(count);
    }
    return true;
}

// Why this user may not change `path` (an errno value), or 0 when it may. Root passes every access
// check, so the permission bits are checked as well: a file or folder that nobody may write is
// not replaced, as on Windows.
int write_refusal(const std::string& path, const struct stat& status, int access_mode) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return ::access(path.c_str(), access_mode) == 0 ? 0 : last_error();
}

// A file as read: open, so that its attributes can be given to the file that replaces it.
struct Snapshot {
    explicit Snapshot(FileBytes& into) : bytes(into) {}

    FileDescriptor file;
    struct stat status {};
    FileBytes& bytes;
    FileResult refusal; // why the read was refused

    bool exists() const { return file.valid(); }
};

enum class ReadStatus { Read, Missing, Refused };

// Reads the whole file at `path`, again while it changes. A file that changed too recently for
// its times to tell is read a second time under the writers' lock of its folder (`lock`, taken
// in `mode`), and taken only when both reads agree: so that neither one of this program's
// writers (which hold the lock) nor another program rewriting it in place goes unseen.
// Refused: no regular file, too large, unreadable or never the same twice.
// How the room for the bytes is found: reads use the room the last read left, as the file is
// most often as it was; a write looks at the size first, so that its memory is the file's size
// once, not a first room and then the file's.
enum class Room { Kept, Sized };

// The reason of a refusal is left in the snapshot.
ReadStatus refuse(Snapshot& snapshot, FileResult why) {
    snapshot.refusal = std::move(why);
    return ReadStatus::Refused;
}

// A file that is there but is no profile: a folder, a device, a FIFO, or one too large.
FileResult no_profile(const struct stat& status, const char* path) {
    if (S_ISREG(status.st_mode))
        return file_error(ErrorNumber::FileTooLarge, path);
    return S_ISDIR(status.st_mode) ? file_error(EISDIR, path) : file_error(ErrorNumber::AccessDenied, path);
}

ReadStatus read_settled(const char* path, Snapshot& snapshot, FolderLock& lock, FolderLock::Mode mode,
                        Room sizing) {
    int filling_seen = 0;
    int quiet_waits = 0;
    for (int attempt = 0; attempt < max_read_attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(retry_pause(attempt));
        const std::int64_t opened = coarse_now();
        // Never blocks: a FIFO opens at once, and is then refused as no regular file.
        FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid())
            return errno == ENOENT ? ReadStatus::Missing : refuse(snapshot, file_error(last_error(), path));
        // The status is looked at after the first read, which then tells whether the file changed
        // meanwhile; from a device or a FIFO that read, not blocking, takes one bufferful at most.
        // The room the last read used is used first, so that a file that stays as it was takes
        // one read.
        std::size_t room = std::max(first_read_bytes, snapshot.bytes.capacity());
        struct stat status {};
        if (sizing == Room::Sized && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<std::uint64_t>(status.st_size) <= max_file_bytes)
            room = static_cast<std::size_t>(status.st_size) + 1;
        std::size_t length = 0;
        if (!read_all(file.get(), snapshot.bytes.make_room(room), room, length) ||
            ::fstat(file.get(), &status) != 0)
            return refuse(snapshot, file_error(last_error(), path));
        if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) > max_file_bytes)
            return refuse(snapshot, no_profile(status, path));
        if (length == room) {
            // More than the room held: the whole file again, into room for one byte more than it
            // holds (so that a file that grew is seen), which replaces the first room rather
            // than adding to it.
            const struct stat first = status;
            const auto capacity = std::max(static_cast<std::size_t>(status.st_size), length) + 1;
            if (::lseek(file.get(), 0, SEEK_SET) != 0 ||
                !read_all(file.get(), snapshot.bytes.make_room(capacity), capacity, length) ||
                ::fstat(file.get(), &status) != 0)
                return refuse(snapshot, file_error(last_error(), path));
            if (stamp_of(status) != stamp_of(first))
                continue;
        }
        snapshot.bytes.set_size(length);
        switch (check_read(stamp_of(status), length, opened)) {
        case ReadCheck::Changing:
            continue;
        case ReadCheck::Rewriting:
            if (++quiet_waits > max_quiet_waits)
                return refuse(snapshot, file_error(ErrorNumber::SharingViolation, path));
            std::this_thread::sleep_for(quiet_wait(stamp_of(status), coarse_now()));
            continue;
        case ReadCheck::Recent: {
            // Once this program's writers wait (a folder that cannot be opened has no lock: the
            // comparison still tells), the file must hold the same bytes when read once more.
            if (const auto real = follow_links(path))
                lock.acquire(folder_of(*real), mode);
            if (may_be_filling(length) && ++filling_seen <= filling_attempts)
                continue;
            struct stat again {};
            if (!holds_again(file.get(), snapshot.bytes.view()) || ::fstat(file.get(), &again) != 0 ||
                stamp_of(again) != stamp_of(status))
                continue;
            break;
        }
        case ReadCheck::Settled:
            break;
        }
        snapshot.status = status;
        snapshot.file = std::move(file);
        return ReadStatus::Read;
    }
    return refuse(snapshot, file_error(ErrorNumber::SharingViolation, path));
}

// Whether the file at `path` is still the one read into `snapshot`, or still missing.
bool unchanged_since(const std::string& path, const Snapshot& snapshot) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT && !snapshot.exists();
    return snapshot.exists() && stamp_of(status) == stamp_of(snapshot.status);
}

std::uint64_t random_number() {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        random = static_cast<std::uint64_t>(now.tv_nsec) * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    return random;
}

// Gives the file just written a write time a nanosecond before its own, which moves its time of
// change to now: readers then know that its last change was no write, so that no writer can be
// in the middle of it (check_read). Nothing is lost when it cannot be done: readers wait.
void mark_written(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return;
    const std::int64_t time = marked_write_time(nanoseconds(status.st_mtim), 1);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(time / 1'000'000'000), time % 1'000'000'000}};
    ::futimens(descriptor, times);
}

enum class Replaced { Done, Changed, Failed };

// A replace that failed, and why (left in `failure`).
Replaced failed(FileResult& failure, int error, const std::string& where) {
    failure = file_error(error, where);
    return Replaced::Failed;
}

// Writes the edited bytes over the file itself, keeping the file and so its owner, group, mode
// and attributes: for a shared file whose replacement would take others' access away. A crash
// in the middle leaves the file part written, which the replace avoids; the writers' lock keeps
// this program's readers from seeing that, and room is made first so that a full disk cannot.
Replaced rewrite_in_place(const std::string& target, const Snapshot& old, const ProfileEdit& edit,
                          FileResult& failure) {
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0)
        return failed(failure, last_error(), target);
    if (stamp_of(status) != stamp_of(old.status))
        return Replaced::Changed;
    const std::string_view bytes = old.bytes.view();
    const std::size_t new_size = bytes.size() - (edit.end - edit.begin) + edit.text.size();
    if (new_size > bytes.size()) {
        if (const int error = ::posix_fallocate(file.get(), 0, static_cast<off_t>(new_size)); error != 0)
            return failed(failure, error, target);
    }
    const bool same_length = edit.text.size() == edit.end - edit.begin;
    bool written =
        write_all_at(file.get(), edit.text, edit.begin) &&
        (same_length || write_all_at(file.get(), bytes.substr(edit.end), edit.begin + edit.text.size()));
    written =
        written && (new_size >= bytes.size() || ::ftruncate(file.get(), static_cast<off_t>(new_size)) == 0);
    if (written)
        mark_written(file.get());
    written = written && ::fsync(file.get()) == 0;
    if (!written)
        return failed(failure, last_error(), target);
    return file.close() ? Replaced::Done : failed(failure, last_error(), target);
}

// Writes the edited bytes to a new file beside `target`, flushes it and renames it over `target`,
// so that a reader or a crash sees the old file or the new one, never a mix. On failure the
// temporary file is removed and `target` is untouched.
Replaced replace(const std::string& target, const Snapshot& old, const ProfileEdit& edit,
                 const FolderLock& lock, FileResult& failure) {
    const std::string folder = folder_of(target);
    std::string temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = folder + "/" +
                    temporary_name(name_of(target), static_cast<unsigned long>(::getpid()), random_number());
        // 0666 less the umask, as a file created in place would get.
        file = FileDescriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST)
            return failed(failure, last_error(), folder);
    }
    if (!file.valid())
        return failed(failure, EEXIST, folder);
    // The reason is taken before the temporary file goes, which may set another.
    auto discard = [&](Replaced result, int error = 0, const std::string* where = nullptr) {
        if (error != 0)
            failure = file_error(error, where ? *where : target);
        ::unlink(temporary.c_str());
        return result;
    };

    const std::string_view bytes = old.bytes.view();
    bool written = write_all(file.get(), bytes.substr(0, edit.begin)) && write_all(file.get(), edit.text) &&
                   write_all(file.get(), bytes.substr(edit.end));
    if (written && old.exists() &&
        wine::give_attributes(old.file.get(), old.status, file.get()) == wine::Replacement::TakesAccess) {
        file.close();
        discard(Replaced::Failed);
        return rewrite_in_place(target, old, edit, failure);
    }
    if (written)
        mark_written(file.get());
    written = written && ::fsync(file.get()) == 0;
    if (!written) {
        const int error = last_error();
        file.close();
        return discard(Replaced::Failed, error);
    }
    if (!file.close())
        return discard(Replaced::Failed, last_error());
    if (!unchanged_since(target, old))
        return discard(Replaced::Changed);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return discard(Replaced::Failed, last_error(), &folder);
    if (lock.folder_descriptor() >= 0)
        ::fsync(lock.folder_descriptor());
    return Replaced::Done;
}

// The path the bare `name` means in `folder`: its exact spelling first, so that only a miss
// costs a look through the folder. A plain string, as a path object costs more than parsing the file.
std::string path_in(const fs::path& folder, std::string_view name) {
    std::string path = folder.native();
    path += '/';
    path += name;
    return path;
}

} // namespace

fs::path find(const fs::path& folder, std::string_view name) {
    return folder / wine::find_entry(folder, name).value_or(std::string(name));
}

FileResult read_bytes(const fs::path& folder, std::string_view name, FileBytes& bytes) {
    Snapshot snapshot(bytes);
    FolderLock lock;
    // The exact spelling first, so that only a miss costs a look through the folder; the path is
    // built in place, as a path object or a string would cost more than parsing the file.
    char exact[PATH_MAX];
    const std::string_view folder_name = folder.native();
    if (folder_name.size() + 1 + name.size() >= sizeof exact)
        return file_error(ENAMETOOLONG, folder / name);
    folder_name.copy(exact, folder_name.size());
    exact[folder_name.size()] = '/';
    name.copy(exact + folder_name.size() + 1, name.size());
    exact[folder_name.size() + 1 + name.size()] = '\0';
    ReadStatus status = read_settled(exact, snapshot, lock, FolderLock::Mode::Shared, Room::Kept);
    if (status == ReadStatus::Missing) {
        const std::string other = find(folder, name).native();
        if (other != exact)
            status = read_settled(other.c_str(), snapshot, lock, FolderLock::Mode::Shared, Room::Kept);
    }
    if (status == ReadStatus::Missing)
        bytes.set_size(0);
    return status == ReadStatus::Refused ? snapshot.refusal : FileResult();
}

std::optional<std::string> read(const fs::path& folder, std::string_view name) {
    FileBytes bytes;
    if (!read_bytes(folder, name, bytes))
        return std::nullopt;
    return std::string(bytes.view());
}

FileResult refused(ErrorNumber number, const fs::path& where) {
    return file_error(number, where);
}

FileResult update(const fs::path& folder, std::string_view name, const EditChange& change) {
    std::string path = path_in(folder, name);
    struct stat status {};
    const bool exists = ::lstat(path.c_str(), &status) == 0;
    if (!exists)
        path = find(folder, name).native();
    // The file a link names is replaced in its own folder; the link stays.
    const auto target = exists && !S_ISLNK(status.st_mode) ? std::optional(path) : follow_links(path);
    if (!target)
        return file_error(ELOOP, path);
    const std::string target_folder = folder_of(*target);
    FolderLock lock;
    FileBytes bytes;
    int missing_seen = 0;
    for (int attempt = 0; attempt < max_write_attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(retry_pause(attempt));
        Snapshot old(bytes);
        const ReadStatus read =
            read_settled(target->c_str(), old, lock, FolderLock::Mode::Exclusive, Room::Sized);
        if (read == ReadStatus::Refused)
            return old.refusal;
        if (read == ReadStatus::Missing) {
            old.bytes.set_size(0);
            if (++missing_seen <= missing_looks && lock.acquire(target_folder, FolderLock::Mode::Exclusive))
                continue;
        }
        const std::string_view old_bytes = old.bytes.view();
        const auto edit = change(old_bytes);
        if (!edit)
            return file_error(ErrorNumber::InvalidParameter, *target);
        if (old.exists() && !edit->changes(old_bytes))
            return {};
        if (old.exists()) {
            if (const int error = write_refusal(*target, old.status, W_OK))
                return file_error(error, *target);
        }
        struct stat folder_status {};
        if (::stat(target_folder.c_str(), &folder_status) != 0)
            return file_error(last_error(), target_folder);
        if (!S_ISDIR(folder_status.st_mode))
            return file_error(ENOTDIR, target_folder);
        if (const int error = write_refusal(target_folder, folder_status, W_OK | X_OK))
            return file_error(error, target_folder);
        // A change: take turns with the other writers of the folder, and start again when one of
        // them changed the file before this writer had the lock.
        if (!lock.held()) {
            if (!lock.acquire(target_folder, FolderLock::Mode::Exclusive))
                return file_error(last_error(), target_folder);
            if (lock.held() && !unchanged_since(*target, old))
                continue;
        }
        FileResult failure;
        switch (replace(*target, old, *edit, lock, failure)) {
        case Replaced::Done:
            return {};
        case Replaced::Changed:
            continue;
        case Replaced::Failed:
            // Every failure says why; one that did not would not pass for a write.
            return failure ? file_error(EIO, *target) : failure;
        }
    }
    return file_error(ErrorNumber::SharingViolation, *target);
}

void remove_abandoned_temporaries(const fs::path& folder) {
    // Under the writers' lock no writer of this program is between creating its temporary file
    // and renaming it, so what is left belongs to none that lives; the process id tells as well.
    FolderLock lock;
    if (!lock.try_acquire(folder.native(), FolderLock::Mode::Exclusive))
        return;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        const auto owner = temporary_owner(name);
        if (owner && ::kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

} // namespace platform::profile_files
