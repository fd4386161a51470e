#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Windows profile format over a file's bytes, in code page 932, with no file access:
// what the profile store reads and writes, kept pure so that it can be tested and fuzzed
// against exact bytes. Names and values here are code page 932 bytes.

// The value of `key` in the first section named `section`, as the Windows narrow profile
// reader returns it into an 80-byte buffer: trimmed, one outer pair of quotes removed,
// cut to 79 bytes without splitting a double-byte character. "" when absent, and for a file
// that starts with the UTF-16LE mark.
std::string profile_read(std::string_view file_bytes, std::string_view section, std::string_view key);

// The file's bytes after writing `key=value` into `section`: only the key's line changes (or
// one line is inserted, or a section appended); every other byte stays. Names are trimmed of
// blanks, as when reading. std::nullopt when the write is refused: a line break anywhere, a name
// empty after trimming, a key holding '=' or starting with '[' or ';', a section holding ']', a
// new section ending in a first byte without its second (none of them would read back), or a
// UTF-16 file, which this reader cannot parse.
std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value);

} // namespace platform
