#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace racefeed_fuzz::reference {

// The profile format read and written the plain way, for the fuzzer to hold the store's own
// reader and writer against: the file is split into all its lines, each parsed on its own, with
// no shortcut. It is slow on purpose and shares no code with the store. Bytes in code page 932.

std::string_view trim(std::string_view text);

// Names as the file's names match them: trimmed, ASCII letters of single-byte characters
// without case.
bool same_name(std::string_view a, std::string_view b);

// What a read of a key returns once `value` has been written to it: trimmed, one outer pair of
// matching quotes removed, cut to 79 bytes without a first byte left alone.
std::string value_as_read(std::string_view value);

std::string read(std::string_view file, std::string_view section, std::string_view key);

// A write as an edit of the file: the bytes [begin, end) give way to `text`; every other byte
// stays where it was.
struct Edit {
    enum class Kind { ReplaceLine, InsertLine, AppendSection };
    Kind kind;
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// std::nullopt for a write that must be refused: a line break in a name or the value, a name
// empty after trimming, a UTF-16 file.
std::optional<Edit> write(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value);

std::string applied(std::string_view file, const Edit& edit);

// The same over a UTF-16LE file (it starts with FF FE), each UTF-16 unit a character of its own;
// names, values and results are UTF-16LE bytes without the mark, and the value read is not cut.
// A file, name or value of odd length is refused for a write; a file's odd last byte is no
// character when read.
bool same_name_utf16(std::string_view a, std::string_view b);
std::string value_as_read_utf16(std::string_view value);
std::string read_utf16(std::string_view file, std::string_view section, std::string_view key);
std::optional<Edit> write_utf16(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view value);

} // namespace racefeed_fuzz::reference
