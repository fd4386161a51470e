#pragma once

#include "platform/encoding.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The Windows profile functions (get one string, write one string) over files in one Windows
// directory. Names and values are UTF-8 and converted to code page 932 at each call; the file
// is read afresh on every call and replaced crash-safely on every write that changes it.
// It knows nothing of what the files mean.
class ProfileStore {
public:
    explicit ProfileStore(std::filesystem::path windows_directory);

    const std::filesystem::path& windows_directory() const { return m_windows_directory; }

    // `file` is a bare file name, found in the Windows directory ignoring ASCII case.
    // "" when the file, section or key is missing or the value is empty.
    std::string get(std::string_view file, std::string_view section, std::string_view key) const;

    // false when the write could not be made (missing folder, read-only file or folder, full
    // disk, a file that cannot be read, a UTF-16 file, a line break or a name that would not
    // read back); the old file is then untouched and no temporary file is left. A write that
    // would not change the file's bytes leaves the file untouched (and returns true).
    bool write(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

    // The host path the bare `file` name resolves to (an existing file that differs only in
    // ASCII case, otherwise the name as given).
    std::filesystem::path host_path(std::string_view file) const;

private:
    std::filesystem::path m_windows_directory;
    // Kept open across calls; converting does not change what the store holds.
    mutable Cp932Converter m_converter;
};

} // namespace platform
