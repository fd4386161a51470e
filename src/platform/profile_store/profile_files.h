#pragma once

#include "platform/profile_store/file_result.h"
#include "platform/profile_store/profile_file_rules.h"
#include "platform/profile_store/profile_text.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The file side of the profile store, one implementation per host: finding a bare file name in
// the Windows directory, reading a whole file, and replacing it crash-safely. The store itself
// (profile_file.cpp) only converts names and values and applies the profile format. What the
// hosts share is in profile_file_rules.h; the process tests (one source for both builds) hold
// both sides to what follows.
//
// Both sides guarantee:
// - Only a regular file of at most max_file_bytes is read or replaced, and opening one never
//   blocks: anything else (a folder, a device, a FIFO) reads as empty and refuses writes, as a
//   missing file cannot be written either. Every byte outside a write's edit stays as it was.
// - A read is made again until the file stays the same while it is read (check_read), a bounded
//   number of times: a file whose bytes changed less than quiet_period ago is read again once
//   they have been quiet that long, and a recent one a second time under the writers' lock, so
//   that a writer rewriting it in place is waited for, not read half written, as long as it
//   leaves the file half written for less than quiet_period at a time. A writer of another
//   program that takes no lock can still lose a write of this one, or have its own replaced.
// - Never absent: a write flushes a new file beside the old one and renames it over the old name
//   in one step, so that a reader or a crash sees the old file or the new one, never a mix and
//   never none. A file that is missing when a write reads it is looked for again under the lock
//   (missing_looks) before the write starts it from nothing.
// - Writers of this program take turns by a lock, and each checks before its rename that the file
//   is still the one it read; otherwise it reads it again and applies its change again
//   (max_write_attempts). A write that returns true reached the file.
// - A read or write refused says why (FileResult): the system's number and text of the failure
//   that stopped it, and the file or folder that refused; a file too large, one that never stayed
//   the same while read, and one that others kept changing or holding are refusals of their own
//   (FileTooLarge, SharingViolation).
// - The new file gets what the old one had; where it cannot be given that, the file is rewritten
//   in place under the lock.
// - Temporary files are named after the writer's process (temporary_name); a write leaves none,
//   and a writer killed between creating and renaming one leaves it to the next start of the
//   program (remove_abandoned_temporaries).
//
// Linux (wine/): the lock is flock on the folder; the new file gets the old one's owner, group,
// mode and extended attributes, the access ACL among them, and is rewritten in place where that
// would take away the access of others. A link is followed to the file it names, which is
// replaced in its own folder, the link staying a link; a link to a missing file creates it.
//
// Windows (windows/): the lock is a mutex of the session named after the file's lower-cased full
// path (profile_lock.h); the rename has POSIX semantics where the system has them, else it is a
// write-through MoveFileExW, which fails while anyone has the file open. The new file gets the
// old one's owner, group, access list and attributes (archive, hidden, system, not indexed); a
// file with the read-only attribute, or that this user may not open for writing, is not written.
// The file is rewritten in place where its security cannot be given (another user's file), where
// this user may write it but not add a file to its folder (the Windows directory), and where
// another program holds it open past a short wait for the rename; a holder that does not share
// writing makes the write fail, within a bound, and say so.
namespace platform::profile_files {

// The file a bare name means in `folder`: an existing file whose name differs only in ASCII
// case is the same file, as on Windows; otherwise the name as given.
std::filesystem::path find(const std::filesystem::path& folder, std::string_view name);

// Reads the file into `bytes` (whose room is used again); empty when there is no such file.
// Refused when it exists but cannot be read (or is no regular file, is too large, or never
// stayed the same while read).
FileResult read_bytes(const std::filesystem::path& folder, std::string_view name, FileBytes& bytes);
// The file's bytes; "" when there is no such file; std::nullopt when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& folder, std::string_view name);

// The change a write makes, as an edit of the old bytes ("" when there is no file yet);
// std::nullopt refuses the write.
using EditChange = std::function<std::optional<ProfileEdit>(std::string_view old_bytes)>;

// Applies `change` to the file and replaces it so that a reader or a crash sees the old file or
// the new one, never a mix. Refused when the file cannot be read or written, or the folder is
// missing or read-only, and as InvalidParameter when `change` refuses; the old file is then
// untouched and nothing is left behind. An edit that changes no byte leaves the file untouched.
FileResult update(const std::filesystem::path& folder, std::string_view name, const EditChange& change);

// The change of a write that gives the whole new file.
using Change = std::function<std::optional<std::string>(std::string_view old_bytes)>;
inline EditChange whole_file(Change change) {
    return [change = std::move(change)](std::string_view old_bytes) -> std::optional<ProfileEdit> {
        auto bytes = change(old_bytes);
        if (!bytes)
            return std::nullopt;
        return ProfileEdit{0, old_bytes.size(), std::move(*bytes)};
    };
}

// A refusal of the profile store's own (a name that is no bare file name, a value that would not
// read back) at `where`, with the host's text of `number`.
FileResult refused(ErrorNumber number, const std::filesystem::path& where);

// Removes the temporary files that writers killed between creating them and renaming them left
// in `folder`: those whose process is gone. A writer busy in the folder meanwhile leaves them
// for a later call.
void remove_abandoned_temporaries(const std::filesystem::path& folder);

} // namespace platform::profile_files
