#include "platform/profile_store/profile_files.h"

#include "platform/windows/profile_lock.h"
#include "platform/windows_common/error_text.h"
#include "platform/windows_common/wide_text.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>
#include <winternl.h>

namespace platform::profile_files {
namespace {

namespace fs = std::filesystem;
using windows::ProfileLock;

// An open file, closed with the object unless closed before.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    // Closing can report a late write error, so the writer checks it.
    bool close() {
        const HANDLE handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// What decides who may use the file: the new file gets the old one's.
constexpr SECURITY_INFORMATION kept_security =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
// FileRenameInfoEx, which mingw-w64 declares for newer targets only.
constexpr auto rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD rename_replace = 0x1; // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD rename_posix = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
// A FILETIME tick, in nanoseconds, and 1601 to 1970 in ticks.
constexpr std::int64_t tick_ns = 100;
constexpr std::int64_t ticks_to_1970 = 116444736000000000;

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
    path += windows_common::to_wide(name);
    return path;
}

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Another program holds the file open without sharing what this access needs.
bool is_held(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The refusal of the system's error `error` at `where`, in its own words: a missing file or
// folder gets the program's numbers, a file held or a full disk one number each, however the
// system said it.
FileResult refused_by(DWORD error, const fs::path& where) {
    const ErrorNumber number = error == ERROR_FILE_NOT_FOUND     ? ErrorNumber::FileNotFound
                               : error == ERROR_PATH_NOT_FOUND   ? ErrorNumber::PathNotFound
                               : is_held(error)                  ? ErrorNumber::SharingViolation
                               : error == ERROR_HANDLE_DISK_FULL ? ErrorNumber::DiskFull
                                                                 : static_cast<ErrorNumber>(error);
    return FileResult::refused(number, windows_common::error_text(error), where);
}

// The error of the call that just failed; a write that wrote nothing sets none.
DWORD last_error() {
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

std::int64_t nanoseconds(const LARGE_INTEGER& time) {
    return (time.QuadPart - ticks_to_1970) * tick_ns;
}

// The clock the system stamps files with.
std::int64_t coarse_now() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = static_cast<LONG>(now.dwHighDateTime);
    return nanoseconds(time);
}

struct Status {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    std::uint64_t file = 0;
};

// The file's index on its volume, through the one query that costs no look at the volume under
// Wine (FileIdInfo and GetFileInformationByHandle ask for the volume's serial number each time).
std::uint64_t file_index(HANDLE file) {
    struct {
        LARGE_INTEGER index;
    } internal{};
    IO_STATUS_BLOCK status{};
    constexpr auto file_internal_information = static_cast<FILE_INFORMATION_CLASS>(6);
    if (::NtQueryInformationFile(file, &status, &internal, sizeof internal, file_internal_information) < 0)
        return 0;
    return static_cast<std::uint64_t>(internal.index.QuadPart);
}

bool status_of(HANDLE file, Status& status, bool with_index) {
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &status.basic, sizeof status.basic) ||
        !::GetFileInformationByHandleEx(file, FileStandardInfo, &status.standard, sizeof status.standard))
        return false;
    status.file = with_index ? file_index(file) : 0;
    return true;
}

// The folder is the volume: every file compared lives at one path.
FileStamp stamp_of(const Status& status) {
    return {0, status.file, static_cast<std::uint64_t>(status.standard.EndOfFile.QuadPart),
            nanoseconds(status.basic.LastWriteTime), nanoseconds(status.basic.ChangeTime)};
}

bool is_profile_file(const Status& status) {
    return !status.standard.Directory && status.standard.EndOfFile.QuadPart >= 0 &&
           static_cast<std::uint64_t>(status.standard.EndOfFile.QuadPart) <= max_file_bytes;
}

// Reads up to `capacity` bytes from the file's start. A read of a file that comes back short has
// reached its end, so a capacity of one byte more than the file holds needs a single read.
bool read_all(HANDLE file, char* data, std::size_t capacity, std::size_t& length) {
    length = 0;
    OVERLAPPED at{};
    while (length < capacity) {
        at.Offset = static_cast<DWORD>(length);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity - length, 1u << 30));
        DWORD count = 0;
        if (!::ReadFile(file, data + length, wanted, &count, &at))
            return ::GetLastError() == ERROR_HANDLE_EOF;
        length += count;
        if (count < wanted)
            break;
    }
    return true;
}

// Whether the file holds exactly `bytes` once more, read from its start again.
bool holds_again(HANDLE file, std::string_view bytes) {
    std::vector<char> again(bytes.size() + 1);
    std::size_t length = 0;
    return read_all(file, again.data(), again.size(), length) &&
           std::string_view(again.data(), length) == bytes;
}

bool write_all_at(HANDLE file, std::string_view bytes, std::size_t offset) {
    while (!bytes.empty()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 28));
        DWORD count = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &count, &at) || count == 0)
            return false;
        bytes.remove_prefix(count);
        offset += count;
    }
    return true;
}

// Gives the file just written a write time a tick before its own, which moves its time of change
// to now: readers then know that its last change was no write, so that no writer can be in the
// middle of it (check_read). Nothing is lost when it cannot be done: readers wait.
void mark_written(HANDLE file) {
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return;
    FILE_BASIC_INFO marked{};
    marked.LastWriteTime.QuadPart = marked_write_time(times.LastWriteTime.QuadPart, 1);
    ::SetFileInformationByHandle(file, FileBasicInfo, &marked, sizeof marked);
}

// The old file's owner, group and access list, to give to the new one; empty when unreadable.
std::vector<char> security_of(HANDLE file) {
    std::vector<char> descriptor(512);
    DWORD needed = 0;
    while (!::GetKernelObjectSecurity(file, kept_security, descriptor.data(),
                                      static_cast<DWORD>(descriptor.size()), &needed)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size())
            return {};
        descriptor.resize(needed);
    }
    return descriptor;
}

// A file as read. A write keeps it open, for writing where that was granted, until it knows
// whether it changes the file; then it takes its security and lets it go before it waits for
// the lock: a file that is open cannot be renamed over (the classic rename refuses it, and
// Wine's is that one), so this program never holds one longer than it must.
struct Snapshot {
    explicit Snapshot(FileBytes& into) : bytes(into) {}

    FileHandle file;
    bool writable = false; // `file` was opened for writing
    Status status;
    FileBytes& bytes;
    bool existed = false;
    std::vector<char> security; // for a write: what the new file is to get
    FileResult refusal;         // why the read was refused

    bool exists() const { return existed; }
};

enum class ReadStatus { Read, Missing, Refused };
enum class ReadFor { Get, Write };
// The reason of a refusal is left in the snapshot.
ReadStatus refuse(Snapshot& snapshot, DWORD error, const std::wstring& path) {
    snapshot.refusal = refused_by(error, path);
    return ReadStatus::Refused;
}

// Opens the file for reading and, for a write, for writing too where that is granted.
HANDLE open_to_read(const std::wstring& path, ReadFor purpose, bool& writable) {
    writable = false;
    if (purpose == ReadFor::Write) {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = ::GetLastError();
        if (file != INVALID_HANDLE_VALUE || (error != ERROR_ACCESS_DENIED && !is_held(error))) {
            writable = file != INVALID_HANDLE_VALUE;
            ::SetLastError(error);
            return file;
        }
    }
    return ::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// Reads the whole file at `path`, again while it changes, as the Linux side does: a file whose
// bytes changed less than quiet_period ago is read again once they have been quiet that long; a
// file that changed too recently for its times to tell is read a second time under the writers'
// lock (`lock`), and taken only when both reads agree. A file another program holds without
// letting it be read is tried again, within the same bound. Refused: no regular file, too
// large, unreadable or never the same twice.
ReadStatus read_settled(const std::wstring& path, Snapshot& snapshot, ProfileLock& lock, ReadFor purpose) {
    // The file's index matters only to a write that changes it, which asks for it then.
    constexpr bool with_index = false;
    int filling_seen = 0;
    int quiet_waits = 0;
    // Under Wine and on Windows a pause is a millisecond at least: none after the lock is had.
    bool pause = false;
    for (int attempt = 0; attempt < max_read_attempts; ++attempt) {
        if (pause)
            std::this_thread::sleep_for(retry_pause(attempt));
        pause = true;
        const std::int64_t opened = coarse_now();
        bool writable = false;
        FileHandle file(open_to_read(path, purpose, writable));
        if (!file.valid()) {
            const DWORD error = ::GetLastError();
            if (is_missing(error))
                return ReadStatus::Missing;
            if (is_held(error))
                continue;
            return refuse(snapshot, error, path);
        }
        // Never a device (NUL, CON): its reads could block or never end. The room the last read
        // used is used first, so that a file that stays as it was takes one read.
        if (::GetFileType(file.get()) != FILE_TYPE_DISK)
            return refuse(snapshot, ERROR_ACCESS_DENIED, path);
        std::size_t room = std::max(first_read_bytes, snapshot.bytes.capacity());
        std::size_t length = 0;
        Status status;
        if (!read_all(file.get(), snapshot.bytes.make_room(room), room, length) ||
            !status_of(file.get(), status, with_index))
            return refuse(snapshot, last_error(), path);
        if (!is_profile_file(status))
            return refuse(snapshot, status.standard.Directory ? ERROR_ACCESS_DENIED : ERROR_FILE_TOO_LARGE,
                          path);
        if (length == room) {
            // More than the room held: the whole file again, into room for one byte more than it
            // holds (so that a file that grew is seen).
            const Status first = status;
            room = std::max(static_cast<std::size_t>(status.standard.EndOfFile.QuadPart), length) + 1;
            if (!read_all(file.get(), snapshot.bytes.make_room(room), room, length) ||
                !status_of(file.get(), status, with_index))
                return refuse(snapshot, last_error(), path);
            if (stamp_of(status) != stamp_of(first))
                continue;
        }
        snapshot.bytes.set_size(length);
        switch (check_read(stamp_of(status), length, opened)) {
        case ReadCheck::Changing:
            continue;
        case ReadCheck::Rewriting:
            if (++quiet_waits > max_quiet_waits)
                return refuse(snapshot, ERROR_SHARING_VIOLATION, path);
            std::this_thread::sleep_for(quiet_wait(stamp_of(status), coarse_now()));
            pause = false;
            continue;
        case ReadCheck::Recent: {
            // Once this program's writers wait, the file must hold the same bytes when read once
            // more. It is let go while this waits for them, so that it keeps none from its rename.
            if (!lock.tried() && !lock.try_acquire(path)) {
                file.close();
                lock.acquire(path);
                pause = false;
                continue;
            }
            if (may_be_filling(length) && ++filling_seen <= filling_attempts)
                continue;
            Status again;
            if (!holds_again(file.get(), snapshot.bytes.view()) ||
                !status_of(file.get(), again, with_index) || stamp_of(again) != stamp_of(status))
                continue;
            break;
        }
        case ReadCheck::Settled:
            break;
        }
        snapshot.status = status;
        snapshot.existed = true;
        snapshot.writable = writable;
        if (purpose == ReadFor::Write)
            snapshot.file = std::move(file);
        return ReadStatus::Read;
    }
    return refuse(snapshot, ERROR_SHARING_VIOLATION, path);
}

// Whether the file at `path` is still the one read into `snapshot`, or still missing: by its
// index, size and times when `by_index`, else by its size and times alone, which one call tells.
bool unchanged_since(const std::wstring& path, const Snapshot& snapshot, bool by_index) {
    if (!by_index) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return is_missing(::GetLastError()) && !snapshot.exists();
        const auto size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        return snapshot.exists() &&
               size == static_cast<std::uint64_t>(snapshot.status.standard.EndOfFile.QuadPart) &&
               data.ftLastWriteTime.dwLowDateTime == snapshot.status.basic.LastWriteTime.LowPart &&
               data.ftLastWriteTime.dwHighDateTime ==
                   static_cast<DWORD>(snapshot.status.basic.LastWriteTime.HighPart);
    }
    FileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    Status status;
    if (!file.valid())
        return is_missing(::GetLastError()) && !snapshot.exists();
    return snapshot.exists() && status_of(file.get(), status, true) &&
           stamp_of(status) == stamp_of(snapshot.status);
}

// Opens the existing file for writing, trying again for a while when another program holds it
// without sharing writing. Refused: this user may not write it; Held: it stayed held. `error`
// tells the system's reason of either.
enum class WriteAccess { Granted, Refused, Held };

WriteAccess open_for_writing(const std::wstring& path, FileHandle& file, DWORD& error) {
    for (int attempt = 0; attempt < max_read_attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(retry_pause(attempt));
        file = FileHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid())
            return WriteAccess::Granted;
        error = last_error();
        if (!is_held(error))
            return WriteAccess::Refused;
    }
    return WriteAccess::Held;
}

enum class Replaced { Done, Changed, Failed };

// A replace that failed, and why (left in `failure`).
Replaced failed(FileResult& failure, DWORD error, const fs::path& where) {
    failure = refused_by(error, where);
    return Replaced::Failed;
}

// Writes the edited bytes over the file itself, keeping the file and so its security and
// attributes: for a file whose replacement would take others' access away, or that another
// program holds without letting it be renamed over. A crash in the middle leaves the file part
// written, which the replace avoids; the writers' lock keeps this program's readers from seeing
// that, and room is made first so that a full disk cannot.
Replaced rewrite_in_place(const std::wstring& target, const Snapshot& old, const ProfileEdit& edit,
                          FileResult& failure) {
    FileHandle file;
    DWORD error = ERROR_SUCCESS;
    if (open_for_writing(target, file, error) != WriteAccess::Granted)
        return failed(failure, error, target);
    Status status;
    if (!status_of(file.get(), status, true))
        return failed(failure, last_error(), target);
    if (stamp_of(status) != stamp_of(old.status))
        return Replaced::Changed;
    const std::string_view bytes = old.bytes.view();
    const std::size_t new_size = bytes.size() - (edit.end - edit.begin) + edit.text.size();
    if (new_size > bytes.size()) {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize.QuadPart = static_cast<LONGLONG>(new_size);
        // Wine has no allocation without a write: there the file grows as it is written.
        if (!::SetFileInformationByHandle(file.get(), FileAllocationInfo, &room, sizeof room) &&
            ::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
            return failed(failure, last_error(), target);
    }
    const bool same_length = edit.text.size() == edit.end - edit.begin;
    bool written =
        write_all_at(file.get(), edit.text, edit.begin) &&
        (same_length || write_all_at(file.get(), bytes.substr(edit.end), edit.begin + edit.text.size()));
    if (written && new_size < bytes.size()) {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(new_size);
        written = ::SetFileInformationByHandle(file.get(), FileEndOfFileInfo, &end, sizeof end);
    }
    if (written)
        mark_written(file.get());
    written = written && ::FlushFileBuffers(file.get());
    if (!written)
        return failed(failure, last_error(), target);
    return file.close() ? Replaced::Done : failed(failure, last_error(), target);
}

// Renames the open `temporary` over `target` (or to it, when there was no file: a file that
// appeared meanwhile makes it Changed) in one step. With POSIX semantics where the system has
// them, the old file's readers keep reading it; else by MoveFileExW, once the temporary file is
// closed, which fails while anyone has the target open. Held: another program holds the target
// open (without letting it be deleted, where POSIX semantics are had). `error` tells why it failed.
enum class Renamed { Done, Exists, Held, Failed };

Renamed rename_over(FileHandle& temporary, const std::wstring& temporary_path, const std::wstring& target,
                    bool replace, DWORD& error) {
    const std::size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->Flags = (replace ? rename_replace : 0) | rename_posix;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    target.copy(rename->FileName, target.size());
    if (::SetFileInformationByHandle(temporary.get(), rename_info_ex, rename,
                                     static_cast<DWORD>(buffer.size())))
        return Renamed::Done;
    error = last_error();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION)
        return error == ERROR_ALREADY_EXISTS                    ? Renamed::Exists
               : error == ERROR_ACCESS_DENIED || is_held(error) ? Renamed::Held
                                                                : Renamed::Failed;
    // Not on this system: the classic rename.
    temporary.close();
    if (::MoveFileExW(temporary_path.c_str(), target.c_str(),
                      MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)))
        return Renamed::Done;
    error = last_error();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::Exists
           : error == ERROR_ACCESS_DENIED || is_held(error)            ? Renamed::Held
                                                                       : Renamed::Failed;
}

std::uint64_t random_number() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    static std::atomic<std::uint64_t> sequence{0};
    return (static_cast<std::uint64_t>(counter.QuadPart) + sequence++ * 0x9E3779B97F4A7C15ull) *
           6364136223846793005ULL;
}

// How often a rename over a file another program holds open is tried again (about 50 ms in all)
// before the file is written in place: a reader holds it for a moment only.
constexpr int held_rename_attempts = 8;

// Writes the edited bytes to a new file beside `target`, gives it the old file's security and
// attributes, flushes it and renames it over `target`, so that a reader or a crash sees the old
// file or the new one, never a mix and never none. On failure the temporary file is removed
// and `target` is untouched.
Replaced replace(const fs::path& folder, const std::wstring& target, std::string_view name,
                 const Snapshot& old, const ProfileEdit& edit, FileResult& failure) {
    if (old.exists() && old.security.empty())
        return rewrite_in_place(target, old, edit, failure);
    const DWORD attributes = old.exists() ? (old.status.basic.FileAttributes & kept_attributes) : 0;
    std::wstring temporary;
    FileHandle file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = path_in(folder, temporary_name(name, ::GetCurrentProcessId(), random_number()));
        file = FileHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER,
                                        0, nullptr, CREATE_NEW,
                                        attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid())
            break;
        const DWORD error = last_error();
        // A folder this user may not add to (the Windows directory, for most) and a file that it
        // may write: in place, as the replace cannot be made.
        if (error == ERROR_ACCESS_DENIED && old.exists())
            return rewrite_in_place(target, old, edit, failure);
        if (error != ERROR_FILE_EXISTS)
            return failed(failure, error, folder);
    }
    if (!file.valid())
        return failed(failure, ERROR_FILE_EXISTS, folder);
    // The reason is taken before the temporary file goes, which may set another.
    auto discard = [&](Replaced result, DWORD error = ERROR_SUCCESS) {
        if (error != ERROR_SUCCESS)
            failure = refused_by(error, target);
        file.close();
        ::DeleteFileW(temporary.c_str());
        return result;
    };

    const std::string_view bytes = old.bytes.view();
    bool written = write_all_at(file.get(), bytes.substr(0, edit.begin), 0) &&
                   write_all_at(file.get(), edit.text, edit.begin) &&
                   write_all_at(file.get(), bytes.substr(edit.end), edit.begin + edit.text.size());
    // Another user's file (its owner cannot be given) is written in place, keeping its security.
    if (written && old.exists() &&
        !::SetKernelObjectSecurity(
            file.get(), kept_security,
            reinterpret_cast<PSECURITY_DESCRIPTOR>(const_cast<char*>(old.security.data())))) {
        discard(Replaced::Failed);
        return rewrite_in_place(target, old, edit, failure);
    }
    if (written)
        mark_written(file.get());
    written = written && ::FlushFileBuffers(file.get());
    if (!written)
        return discard(Replaced::Failed, last_error());
    for (int attempt = 0;; ++attempt) {
        if (!unchanged_since(target, old, false))
            return discard(Replaced::Changed);
        DWORD error = ERROR_SUCCESS;
        switch (rename_over(file, temporary, target, old.exists(), error)) {
        case Renamed::Done:
            return Replaced::Done;
        case Renamed::Exists:
            return discard(Replaced::Changed);
        case Renamed::Failed:
            return discard(Replaced::Failed, error);
        case Renamed::Held:
            break;
        }
        if (!old.exists() || attempt + 1 >= held_rename_attempts) {
            discard(Replaced::Failed, error);
            return old.exists() ? rewrite_in_place(target, old, edit, failure) : Replaced::Failed;
        }
        std::this_thread::sleep_for(retry_pause(attempt + 4));
        // The classic rename closed the temporary file: open it again to rename it.
        if (!file.valid()) {
            file = FileHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.valid())
                return discard(Replaced::Failed, last_error());
        }
    }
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
    return folder / windows_common::to_wide(name);
}

FileResult read_bytes(const fs::path& folder, std::string_view name, FileBytes& bytes) {
    if (!is_file_name(name))
        return refused_by(ERROR_INVALID_NAME, path_in(folder, name));
    Snapshot snapshot(bytes);
    ProfileLock lock;
    switch (read_settled(path_in(folder, name), snapshot, lock, ReadFor::Get)) {
    case ReadStatus::Read:
        return {};
    case ReadStatus::Missing:
        bytes.set_size(0);
        return {};
    case ReadStatus::Refused:
        break;
    }
    return snapshot.refusal;
}

std::optional<std::string> read(const fs::path& folder, std::string_view name) {
    FileBytes bytes;
    if (!read_bytes(folder, name, bytes))
        return std::nullopt;
    return std::string(bytes.view());
}

FileResult refused(ErrorNumber number, const fs::path& where) {
    const DWORD error = number == ErrorNumber::FileNotFound   ? ERROR_FILE_NOT_FOUND
                        : number == ErrorNumber::PathNotFound ? ERROR_PATH_NOT_FOUND
                                                              : static_cast<DWORD>(number);
    return refused_by(error, where);
}

FileResult update(const fs::path& folder, std::string_view name, const EditChange& change) {
    if (!is_file_name(name))
        return refused_by(ERROR_INVALID_NAME, path_in(folder, name));
    const std::wstring path = path_in(folder, name);
    ProfileLock lock;
    FileBytes bytes;
    int missing_seen = 0;
    for (int attempt = 0; attempt < max_write_attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(retry_pause(attempt));
        Snapshot old(bytes);
        const ReadStatus status = read_settled(path, old, lock, ReadFor::Write);
        if (status == ReadStatus::Refused)
            return old.refusal;
        if (status == ReadStatus::Missing) {
            bytes.set_size(0);
            if (!lock.acquire(path))
                return refused_by(last_error(), path);
            if (++missing_seen <= missing_looks)
                continue;
        }
        const std::string_view old_bytes = old.bytes.view();
        const auto edit = change(old_bytes);
        if (!edit)
            return refused_by(ERROR_INVALID_PARAMETER, path);
        if (old.exists() && !edit->changes(old_bytes))
            return {};
        if (old.exists()) {
            // A read-only file is not replaced, although renaming over it would be possible: by its
            // attribute, or by its security, which only opening it for writing tells.
            FileHandle writable;
            DWORD error = ERROR_ACCESS_DENIED;
            if ((old.status.basic.FileAttributes & FILE_ATTRIBUTE_READONLY) ||
                (!old.writable && open_for_writing(path, writable, error) != WriteAccess::Granted))
                return refused_by(error, path);
            old.status.file = file_index(old.file.get());
            old.security = security_of(old.file.get());
            old.file.close();
        }
        // A change: take turns with the other writers of the file, and start again when one of
        // them changed it before this writer had the lock.
        if (!lock.held()) {
            if (!lock.acquire(path))
                return refused_by(last_error(), path);
            if (lock.held() && !unchanged_since(path, old, true))
                continue;
        }
        // The file keeps the name as the disk spells it, whatever case the name was asked in.
        FileResult failure;
        switch (
            replace(folder, old.exists() ? find(folder, name).native() : path, name, old, *edit, failure)) {
        case Replaced::Done:
            return {};
        case Replaced::Changed:
            continue;
        case Replaced::Failed:
            // Every failure says why; one that did not would not pass for a write.
            return failure ? refused_by(ERROR_WRITE_FAULT, path) : failure;
        }
    }
    return refused_by(ERROR_SHARING_VIOLATION, path);
}

void remove_abandoned_temporaries(const fs::path& folder) {
    // A writer that lives is never between creating its temporary file and renaming it for long;
    // one whose process is gone never will be. The process id in the name tells which.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder / L".*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const auto owner = temporary_owner(windows_common::to_utf8(found.cFileName));
        if (!owner)
            continue;
        const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(*owner));
        const bool gone = process ? ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0
                                  : ::GetLastError() == ERROR_INVALID_PARAMETER;
        if (process)
            ::CloseHandle(process);
        if (gone)
            ::DeleteFileW((folder / found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace platform::profile_files
