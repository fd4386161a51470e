#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Windows profile format over a file's bytes, with no file access: what the profile store
// reads and writes, kept pure so that it can be tested and fuzzed against exact bytes. A file
// is code page 932, or UTF-16LE throughout when it starts with the mark FF FE; the same rules
// hold for both, each over its own characters.

// A write as an edit of the file: the bytes [begin, end) give way to `text`, every other byte
// stays where it was.
struct ProfileEdit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;

    bool changes(std::string_view file_bytes) const {
        return file_bytes.substr(begin, end - begin) != std::string_view(text);
    }
    std::string applied_to(std::string_view file_bytes) const;
};

// Code page 932 files. Names, values and results are code page 932 bytes.

// The value of `key` in the first section named `section`, as the Windows narrow profile
// reader returns it into an 80-byte buffer: trimmed, one outer pair of quotes removed, cut to
// 79 bytes without splitting a double-byte character. "" when absent, and for a UTF-16LE file.
std::string profile_read(std::string_view file_bytes, std::string_view section, std::string_view key);

// Writing `key=value` into `section`: only the key's line changes (or one line is inserted, or a
// section appended). Names are trimmed of blanks, as when reading. std::nullopt when the write
// is refused: a line break anywhere, a name empty after trimming, a key holding '=' or starting
// with '[' or ';', a section holding ']', a new section ending in a first byte without its
// second (none of them would read back), or a UTF-16LE file.
std::optional<ProfileEdit> profile_edit(std::string_view file_bytes, std::string_view section,
                                        std::string_view key, std::string_view value);
// The file's bytes after that write.
std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value);

// The sections of a code page 932 file, found once, and the key lines of each section once it is
// read from: so that many reads in the same bytes (a transaction's, while its bytes stay as they
// were) need not look for them again. It reads as profile_read does, given the bytes it was made
// from; a UTF-16LE file has no sections here.
class ProfileIndex {
public:
    explicit ProfileIndex(std::string_view file_bytes);
    std::string read(std::string_view file_bytes, std::string_view section, std::string_view key);
    // Whether writing `key=value` into `section` would be made and leave every byte as it is:
    // true exactly where profile_edit gives an edit that changes nothing. false tells nothing
    // (the write may change the file, be refused, or be in a UTF-16LE file): ask profile_edit.
    bool leaves_unchanged(std::string_view file_bytes, std::string_view section, std::string_view key,
                          std::string_view value);

private:
    // Places in the file: names and values trimmed, quotes still on; the whole line without its
    // line end.
    struct KeyLine {
        std::size_t name;
        std::size_t name_size;
        std::size_t value;
        std::size_t value_size;
        std::size_t line;
        std::size_t line_end;
    };
    struct Section {
        std::size_t name_begin;
        std::size_t name_end;
        std::size_t body; // where its lines begin
        std::size_t end;  // where the next header's line begins
        bool keys_found = false;
        std::vector<KeyLine> keys;
    };
    static void find_key_lines(std::string_view file_bytes, std::size_t begin, std::size_t end,
                               std::vector<KeyLine>& keys);
    // The key lines of the first section named `section` (trimmed, not empty), found once;
    // nullptr when there is no such section.
    const std::vector<KeyLine>* keys_of(std::string_view file_bytes, std::string_view section);

    std::vector<Section> m_sections;
    // Of each section, side by side: the length of its name and its first unit without ASCII
    // case, which tell most names apart without touching the file.
    struct Tag {
        std::uint32_t size;
        unsigned first;
    };
    std::vector<Tag> m_tags;
    // The section found last: runs of calls name one section again and again.
    Section* m_last_found = nullptr;
};

// The cut of a code page 932 value to the reader's 80-byte result buffer (79 bytes and its NUL),
// never keeping the first byte of a character without its second.
std::string_view cut_to_result_buffer(std::string_view cp932_value);

// UTF-16LE files: a file that starts with FF FE. Names, values and results are UTF-16LE bytes
// without the mark. The value read comes back whole: the narrow reader's 79-byte cut applies to
// the code page 932 text it is returned as. Outside its characters a file of odd length has one
// byte more: it is read, but never written, as a write after it could not be read back.
bool is_utf16_profile(std::string_view file_bytes);
std::string profile_read_utf16(std::string_view file_bytes, std::string_view section, std::string_view key);
std::optional<ProfileEdit> profile_edit_utf16(std::string_view file_bytes, std::string_view section,
                                              std::string_view key, std::string_view value);

} // namespace platform
