#pragma once

#include "platform/profile_file_rules.h"
#include "platform/profile_text.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The file side of the profile store, one implementation per host: finding a bare file name in
// the Windows directory, reading a whole file, and replacing it crash-safely. The store itself
// (profile_file.cpp) only converts names and values and applies the profile format. What the
// hosts share is in profile_file_rules.h.
//
// Every host follows the same rules. Only a regular file of at most max_file_bytes is read or
// replaced, and opening one never blocks: anything else reads as empty and refuses writes, as
// a missing file cannot be written either. A link is followed to the file it names, which is
// replaced in its own folder, the link staying a link; a link to a missing file creates it.
// A read is made again until the file stays the same while it is read (check_read), a bounded
// number of times. The writers of one folder take turns through a lock on the folder; each write
// checks before its rename that the file is still the one it read, and otherwise reads it and
// applies its change again. The new file gets the old one's owner, group, mode and extended
// attributes; where that would take away the access of others, the file is rewritten in place.
namespace platform::profile_files {

// The file a bare name means in `folder`: an existing file whose name differs only in ASCII
// case is the same file, as on Windows; otherwise the name as given.
std::filesystem::path find(const std::filesystem::path& folder, std::string_view name);

// Reads the file into `bytes` (whose room is used again); empty when there is no such file.
// false when it exists but cannot be read (or is no regular file, is too large, or never
// stayed the same while read).
bool read_bytes(const std::filesystem::path& folder, std::string_view name, FileBytes& bytes);
// The file's bytes; "" when there is no such file; std::nullopt when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& folder, std::string_view name);

// The change a write makes, as an edit of the old bytes ("" when there is no file yet);
// std::nullopt refuses the write.
using EditChange = std::function<std::optional<ProfileEdit>(std::string_view old_bytes)>;

// Applies `change` to the file and replaces it so that a reader or a crash sees the old file or
// the new one, never a mix. false when refused, when the file cannot be read or written, or the
// folder is missing or read-only; the old file is then untouched and nothing is left behind.
// An edit that changes no byte leaves the file untouched (true).
bool update(const std::filesystem::path& folder, std::string_view name, const EditChange& change);

// The same with the whole new file given by `change`.
using Change = std::function<std::optional<std::string>(std::string_view old_bytes)>;
bool update(const std::filesystem::path& folder, std::string_view name, const Change& change);

// Removes the temporary files that writers killed between creating them and renaming them left
// in `folder`: those whose process is gone. A writer busy in the folder meanwhile leaves them
// for a later call.
void remove_abandoned_temporaries(const std::filesystem::path& folder);

} // namespace platform::profile_files
