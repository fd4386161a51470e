/*
 * A plain model of reading and writing profile files, once for code page 932 bytes and once for
 * UTF-16LE units. Both split the file into lines, parse each one and let place_of find the key or
 * the spot for it; a read then cleans the value, and a write returns an Edit with byte offsets
 * that applied carries out. The line splitting and the search are shared templates, while parsing
 * and name comparison exist for each encoding. Files with the FF FE mark belong to the UTF-16
 * functions alone, and the byte functions turn them away.
 */
#include "reference_profile.h"

#include <vector>

namespace racefeed_fuzz::reference {
namespace {

constexpr std::size_t result_bytes = 79; // an 80-byte buffer with its NUL
constexpr std::string_view crlf = "\r\n";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

// Code page 932: first bytes 81-9F and E0-FC, second bytes 40-7E and 80-FC.
std::size_t character_length(std::string_view text, std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    // A first byte with no valid second byte after it counts as a character of its own. So 95 5C
    // is one character, but 95 3D is two, and its '=' still separates a key from its value.
    if (at + 1 >= text.size() || !((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)))
        return 1;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC) ? 2 : 1;
}

// Steps by characters, so the 5D inside ゾ (83 5D) is not taken for a closing bracket.
std::size_t find_character(std::string_view text, char wanted) {
    for (std::size_t at = 0; at < text.size(); at += character_length(text, at))
        if (text[at] == wanted)
            return at;
    return std::string_view::npos;
}

// Folds ASCII letters only, and skips second bytes; otherwise ア (83 41) and ヂ (83 61) would become
// the same name.
std::string folded(std::string_view name) {
    std::string result(name);
    for (std::size_t at = 0; at < result.size();) {
        const std::size_t length = character_length(result, at);
        if (length == 1 && result[at] >= 'a' && result[at] <= 'z')
            result[at] = static_cast<char>(result[at] - 'a' + 'A');
        at += length;
    }
    return result;
}

// The offsets count elements of the view that was split: bytes in one encoding, 16-bit units in
// the other.
struct Line {
    std::size_t begin; // its text is [begin, end), its line end [end, next)
    std::size_t end;
    std::size_t next;
};

// The lines of a file of bytes or of UTF-16 units; CR LF, CR and LF each end one.
template <class Char> std::vector<Line> lines_of(std::basic_string_view<Char> file) {
    const auto is_end = [](Char c) { return c == Char('\r') || c == Char('\n'); };
    std::vector<Line> lines;
    lines.reserve(64);
    // "a\r\nb" gives {0, 1, 3} and {3, 4, 4}. A last line without a line end has next equal to
    // end, which the writers test for. An empty file has no lines, and a closing line end adds no
    // empty line after it.
    for (std::size_t begin = 0; begin < file.size();) {
        std::size_t end = begin;
        while (end < file.size() && !is_end(file[end]))
            ++end;
        std::size_t next = end;
        if (next < file.size())
            next +=
                file[next] == Char('\r') && next + 1 < file.size() && file[next + 1] == Char('\n') ? 2 : 1;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

enum class Kind { Other, Header, Key };

// Its views point into the parsed text, which must stay alive while they are used.
struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

Parsed parsed(std::string_view text) {
    const std::string_view content = trim(text);
    if (content.empty() || content.front() == ';')
        return {};
    if (content.front() == '[') {
        const std::string_view inside = content.substr(1);
        // Without a closing bracket the name runs to the end of the line, so "[a" names the
        // section a. Whatever follows the bracket is ignored.
        return {Kind::Header, trim(inside.substr(0, find_character(inside, ']'))), {}};
    }
    // The first '=' splits the line: "a=b=c" has the key a and the value b=c. A line such as "=x"
    // is a key line with an empty name; it matches no key asked for but can still be the last key
    // line.
    const std::size_t equals = find_character(text, '=');
    if (equals == std::string_view::npos)
        return {};
    return {Kind::Key, trim(text.substr(0, equals)), trim(text.substr(equals + 1))};
}

// Where `key` is in the first section named `section`, or where it would go.
struct Place {
    std::optional<std::size_t> header;   // index of the section's header line
    std::optional<std::size_t> key;      // index of the key's line
    std::optional<std::size_t> last_key; // the section's last key line, when the key is missing
};

// The same for bytes and UTF-16 units: `parse` reads one line, `same` compares two names.
template <class Char, class Parse, class Same>
Place place_of(std::basic_string_view<Char> file, const std::vector<Line>& lines,
               std::basic_string_view<Char> section, std::basic_string_view<Char> key, Parse parse,
               Same same) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto line = parse(file.substr(lines[i].begin, lines[i].end - lines[i].begin));
        // Lines before the wanted header are skipped, keys included.
        if (!place.header) {
            if (line.kind == Kind::Header && same(line.name, section))
                place.header = i;
            continue;
        }
        // Any further header ends the search, even one with the same name, so later sections of
        // that name are not seen.
        if (line.kind == Kind::Header)
            break;
        if (line.kind != Kind::Key)
            continue;
        // The first matching key wins over later duplicates.
        if (same(line.name, key)) {
            place.key = i;
            place.last_key.reset();
            break;
        }
        // Only key lines move this on, so a new key goes right after the last one, before any
        // comments or blank lines that close the section.
        place.last_key = i;
    }
    return place;
}

bool is_utf16(std::string_view file) {
    return file.starts_with("\xFF\xFE");
}

} // namespace

// Works on bytes, which is enough for code page 932 too: blanks are below 0x40 and so cannot be
// the second byte of a character.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool same_name(std::string_view a, std::string_view b) {
    return folded(trim(a)) == folded(trim(b));
}

std::string value_as_read(std::string_view value) {
    value = trim(value);
    // The size test keeps a lone quote from serving as both ends. Just one pair is removed, and
    // blanks inside it stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::size_t kept = 0;
    // Cuts between characters, not within one: after 78 single bytes a double-byte character would
    // end at 80, so the result stops at 78.
    while (kept < value.size() && kept + character_length(value, kept) <= result_bytes)
        kept += character_length(value, kept);
    return std::string(value.substr(0, kept));
}

std::string read(std::string_view file, std::string_view section, std::string_view key) {
    // An empty result stands for a refused name, a missing key and an empty value alike.
    if (trim(section).empty() || trim(key).empty() || is_utf16(file))
        return {};
    const std::vector<Line> lines = lines_of(file);
    const Place place = place_of(file, lines, section, key, parsed, same_name);
    if (!place.key)
        return {};
    const Line& line = lines[*place.key];
    return value_as_read(parsed(file.substr(line.begin, line.end - line.begin)).value);
}

// Returns the change and leaves the file bytes alone; no Edit means the write is refused.
std::optional<Edit> write(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value) {
    section = trim(section);
    key = trim(key);
    auto has_line_end = [](std::string_view text) {
        return text.find_first_of(crlf) != std::string_view::npos;
    };
    // A line end inside a name or value would split the written line in two. The value is checked
    // as given, since it is written untrimmed.
    if (section.empty() || key.empty() || has_line_end(section) || has_line_end(key) || has_line_end(value) ||
        is_utf16(file))
        return std::nullopt;

    const std::vector<Line> lines = lines_of(file);
    const Place place = place_of(file, lines, section, key, parsed, same_name);
    const std::string key_line = std::string(key) + "=" + std::string(value);
    if (place.key) {
        // The range stops before the line end, so the line keeps its own CR LF, CR or LF. The name
        // keeps the file's spelling but loses the blanks around it: writing 2 to KEY turns " Key =
        // 1" into "Key=2".
        const Line& line = lines[*place.key];
        const Parsed old = parsed(file.substr(line.begin, line.end - line.begin));
        return Edit{Edit::Kind::ReplaceLine, line.begin, line.end,
                    std::string(old.name) + "=" + std::string(value)};
    }
    if (place.header) {
        // Goes after the last key line, or right after the header when the section has no keys.
        const Line& after = lines[place.last_key.value_or(*place.header)];
        // If that line is the file's last and has no line end, one is added first: for
        // "[a]\r\nk=1", adding j=2 inserts "\r\nj=2\r\n" at offset 8.
        const std::string line_end = after.next == after.end ? std::string(crlf) : std::string();
        return Edit{Edit::Kind::InsertLine, after.next, after.next, line_end + key_line + std::string(crlf)};
    }
    // An empty file needs no line end before the new header.
    const std::string line_end =
        !file.empty() && !is_line_end(file.back()) ? std::string(crlf) : std::string();
    return Edit{Edit::Kind::AppendSection, file.size(), file.size(),
                line_end + "[" + std::string(section) + "]" + std::string(crlf) + key_line +
                    std::string(crlf)};
}

// Replaces [begin, end) of the file the edit was made for; equal offsets make it a pure insertion.
std::string applied(std::string_view file, const Edit& edit) {
    return std::string(file.substr(0, edit.begin)) + edit.text + std::string(file.substr(edit.end));
}

namespace {

// UTF-16LE: the units of the bytes after the mark, an odd last byte left out.
std::u16string units_of(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended over the
    // other half. The low byte comes first, so 41 00 gives 0x0041.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                       static_cast<unsigned char>(bytes[at + 1]) << 8);
    return units;
}

// The reverse of units_of for an even number of bytes; it adds no mark.
std::string bytes_of(std::u16string_view units) {
    std::string bytes;
    bytes.reserve(2 * units.size());
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool is_blank16(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

std::u16string_view trim16(std::u16string_view text) {
    while (!text.empty() && is_blank16(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank16(text.back()))
        text.remove_suffix(1);
    return text;
}

// Each unit is compared whole, so no character lengths are needed here: a unit equal to a letter
// is that letter.
std::u16string folded16(std::u16string_view name) {
    std::u16string result(name);
    for (char16_t& c : result)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return result;
}

bool same_units(std::u16string_view a, std::u16string_view b) {
    return folded16(trim16(a)) == folded16(trim16(b));
}

struct Parsed16 {
    Kind kind = Kind::Other;
    std::u16string_view name;
    std::u16string_view value;
};

Parsed16 parsed16(std::u16string_view text) {
    const std::u16string_view content = trim16(text);
    if (content.empty() || content.front() == u';')
        return {};
    if (content.front() == u'[') {
        const std::u16string_view inside = content.substr(1);
        return {Kind::Header, trim16(inside.substr(0, inside.find(u']'))), {}};
    }
    // A plain find is enough, because surrogate units cannot equal a delimiter.
    const std::size_t equals = text.find(u'=');
    if (equals == std::u16string_view::npos)
        return {};
    return {Kind::Key, trim16(text.substr(0, equals)), trim16(text.substr(equals + 1))};
}

// Trims and removes one pair of quotes, with no length limit, unlike value_as_read.
std::u16string_view unquoted16(std::u16string_view value) {
    value = trim16(value);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace

bool same_name_utf16(std::string_view a, std::string_view b) {
    return same_units(units_of(a), units_of(b));
}

std::string value_as_read_utf16(std::string_view value) {
    return bytes_of(unquoted16(units_of(value)));
}

std::string read_utf16(std::string_view file, std::string_view section, std::string_view key) {
    const std::u16string s = units_of(section);
    const std::u16string k = units_of(key);
    // Names of odd length are refused, because units_of would drop their last byte and the rest
    // might match another name. An odd file is still read, without its last byte.
    if (!is_utf16(file) || section.size() % 2 || key.size() % 2 || trim16(s).empty() || trim16(k).empty())
        return {};
    // The mark is skipped, so line offsets count from the first unit after it. The check above
    // ensures that the two bytes are there.
    const std::u16string units = units_of(file.substr(2));
    const std::vector<Line> lines = lines_of<char16_t>(units);
    const Place place = place_of<char16_t>(units, lines, s, k, parsed16, same_units);
    if (!place.key)
        return {};
    const Line& line = lines[*place.key];
    // The nested views all point into units, so the result is copied out before it goes away.
    return bytes_of(
        unquoted16(parsed16(std::u16string_view(units).substr(line.begin, line.end - line.begin)).value));
}

std::optional<Edit> write_utf16(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view value) {
    // Unlike a read, a write also refuses a file of odd length: text appended there would start in
    // the middle of a unit.
    if (!is_utf16(file) || file.size() % 2 || section.size() % 2 || key.size() % 2 || value.size() % 2)
        return std::nullopt;
    // These strings own the units that the trimmed views s and k point into, so they must last as
    // long as the views.
    const std::u16string section_units = units_of(section);
    const std::u16string key_units = units_of(key);
    const std::u16string value_units = units_of(value);
    const std::u16string_view s = trim16(section_units);
    const std::u16string_view k = trim16(key_units);
    auto has_line_end = [](std::u16string_view text) {
        return text.find_first_of(u"\r\n") != std::u16string_view::npos;
    };
    if (s.empty() || k.empty() || has_line_end(s) || has_line_end(k) || has_line_end(value_units))
        return std::nullopt;

    const std::u16string units = units_of(file.substr(2));
    const std::vector<Line> lines = lines_of<char16_t>(units);
    const Place place = place_of<char16_t>(units, lines, s, k, parsed16, same_units);
    // Turns a unit index into a byte offset in the file, past the two-byte mark: unit 5 is at byte
    // 12.
    auto at = [](std::size_t unit) { return 2 + 2 * unit; };
    const std::u16string key_line = std::u16string(k) + u"=" + value_units;
    if (place.key) {
        const Line& line = lines[*place.key];
        const Parsed16 old = parsed16(std::u16string_view(units).substr(line.begin, line.end - line.begin));
        return Edit{Edit::Kind::ReplaceLine, at(line.begin), at(line.end),
                    bytes_of(std::u16string(old.name) + u"=" + value_units)};
    }
    if (place.header) {
        const Line& after = lines[place.last_key.value_or(*place.header)];
        const std::u16string line_end = after.next == after.end ? u"\r\n" : u"";
        return Edit{Edit::Kind::InsertLine, at(after.next), at(after.next),
                    bytes_of(line_end + key_line + u"\r\n")};
    }
    // Tests the units and not the file, since a file that holds only the mark is not empty but
    // needs no line end before the header.
    const bool ends_in_line = units.empty() || units.back() == u'\r' || units.back() == u'\n';
    const std::u16string text =
        (ends_in_line ? u"" : u"\r\n") + (u"[" + std::u16string(s) + u"]\r\n") + key_line + u"\r\n";
    return Edit{Edit::Kind::AppendSection, file.size(), file.size(), bytes_of(text)};
}

} // namespace racefeed_fuzz::reference
