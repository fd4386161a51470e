#pragma once

#include "platform/encoding.h"
#include "platform/profile_store/file_result.h"
#include "platform/profile_store/profile_file_rules.h"
#include "platform/profile_store/profile_files.h"
#include "platform/profile_store/profile_places.h"
#include "platform/profile_store/profile_text.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class ProfileTransaction;

// The Windows profile functions (get one string, write one string) over files named by bare
// names, each where the host says it lives (ProfilePlaces): in the Windows directory, or in the
// VirtualStore copy a virtualized program sees in its place. Names and values are UTF-8 and
// converted to code page 932 at each call (names once each), as the narrow profile functions
// take them; a file saved as UTF-16LE is read and written in UTF-16LE. The file is read afresh
// on every call and replaced crash-safely on every write that changes it (see profile_files.h),
// wherever it lives. It knows nothing of what the files mean.
class ProfileStore {
public:
    // Every file in the one folder. Removes what writers killed in the middle of a write left in
    // the folders the files may live in.
    explicit ProfileStore(std::filesystem::path windows_directory);
    explicit ProfileStore(std::shared_ptr<const ProfilePlaces> places);

    // `file` is a bare file name, found where it lives ignoring ASCII case.
    // "" when the file, section or key is missing or the value is empty, and when the file
    // cannot be read or is no profile (a folder, a device, a FIFO, a file beyond 64 MB).
    std::string get(std::string_view file, std::string_view section, std::string_view key) const;

    // Refused when the write could not be made, saying why (FileResult): a missing folder, a
    // read-only file or folder, a full disk, a file that cannot be read or is no profile, a file
    // held by another program, a name that is no bare file name (InvalidName), a line break or a
    // name that would not read back (InvalidParameter); the old file is then untouched and no
    // temporary file is left. A write that would not change the file's bytes leaves the file
    // untouched (and is done).
    FileResult write(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value);

    // The host path where the bare `file` name lives now: its copy when it has one, otherwise
    // the real file (an existing file that differs only in ASCII case, otherwise the name as
    // given).
    std::filesystem::path host_path(std::string_view file) const;
    // The folders `file` is looked for in, in the order it is: its copy's, where it may have
    // one, then its own.
    std::vector<std::filesystem::path> folders_of(std::string_view file) const;

private:
    friend class ProfileTransaction;

    // The folder `file` lives in now (see host_path).
    const std::filesystem::path& folder_of(std::string_view file) const;
    // The file's bytes where it lives, refused as profile_files::read_bytes refuses.
    FileResult read_file(std::string_view file, profile_files::FileBytes& bytes) const;
    // Applies `change` to the file where it lives, as profile_files::update does, making its copy
    // first where the real file refuses the write and the file is seen through a copy.
    FileResult update_file(std::string_view file, const profile_files::EditChange& change);
    FileResult update_copy(const ProfilePlace& place, std::string_view file,
                           const profile_files::EditChange& change);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    // The code page 932 text of each name, converted once: the program uses a few dozen names
    // again and again.
    using Names = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;
    const std::string& cp932_name(std::string_view utf8) const;
    std::pair<const std::string&, const std::string&> cp932_names(std::string_view section,
                                                                  std::string_view key) const;
    // The same for a write's names and value.
    std::array<const std::string*, 3> write_texts(std::string_view section, std::string_view key,
                                                  std::string_view value) const;
    // Code page 932 text in UTF-16LE, as the narrow functions pass it on to a UTF-16LE file.
    std::string utf16_of(std::string_view cp932) const;

    // What get and write make of a file's bytes: the value as get returns it (found through
    // `index`, of those bytes, when there is one), and the write as an edit of the bytes.
    std::string value_in(std::string_view bytes, std::string_view section, std::string_view key,
                         ProfileIndex* index) const;
    std::optional<ProfileEdit> edit_in(std::string_view bytes, std::string_view section, std::string_view key,
                                       std::string_view value_bytes) const;

    std::shared_ptr<const ProfilePlaces> m_places;
    // Kept open across calls; converting does not change what the store holds.
    mutable Cp932Converter m_converter;
    mutable Names m_names;
};

// A run of gets and writes of one file that reaches the file as one write. They are made on the
// file's bytes in memory, each get seeing the writes before it, and each answers what the store's
// own get and write would answer on those bytes. run() reads the file once, runs the steps and
// then, only when they changed a byte, replaces the file once: crash-safely, under the writers'
// lock, as a single write does. It knows nothing of what the steps mean.
class ProfileTransaction {
public:
    ProfileTransaction(ProfileStore& store, std::string_view file);

    // Runs `steps`, which make their gets and writes through this transaction, then writes the
    // file. When another writer changed the file between the read and the replace, `steps` run
    // again on the file's new bytes, as a single write is made again: they must do nothing that
    // may not happen twice. An exception from `steps` leaves the file as it was and passes on.
    // Done when the file now holds what the steps made of it (also when they changed nothing);
    // refused, saying why, when it could not be read or replaced, the file then being as it was.
    // A write of the steps that is refused is left out, as the store's would be. Once.
    FileResult run(const std::function<void()>& steps);

    // Within run(), the bytes as the writes so far left them; after it, the bytes the steps made
    // (which run() put in the file when done). "" when the file could not be read.
    std::string get(std::string_view section, std::string_view key);
    // Refused where the store's write would be refused, when the file could not be read (saying
    // why the read was refused), and once run() has returned.
    FileResult write(std::string_view section, std::string_view key, std::string_view value);

private:
    void start(std::optional<std::string_view> bytes);
    ProfileIndex* index();

    ProfileStore& m_store;
    std::string m_file;
    bool m_readable = false;
    // Why the file could not be read, while it could not.
    FileResult m_unreadable;
    bool m_finished = false;
    std::string m_bytes;
    // Whether the writes changed m_bytes, and the bytes they were run on once they did.
    bool m_changed = false;
    std::string m_base;
    // Of m_bytes while they are code page 932 and unchanged since it was made.
    std::optional<ProfileIndex> m_index;
};

} // namespace platform
