#include "platform/profile_store/profile_text.h"

#include "platform/encoding.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The reader's result buffer holds 80 bytes, its terminating NUL among them.
constexpr std::size_t max_value_bytes = 79;
constexpr std::string_view utf16_mark = "\xFF\xFE";

// The two encodings a file can be in, as sequences of units: the parser below reads either the
// same way. Delimiters, blanks and line ends are ASCII; a unit is compared as a number.

// Code page 932: a unit is a byte, a character one byte or two.
class Cp932Text {
public:
    Cp932Text() = default;
    explicit Cp932Text(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    unsigned unit(std::size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }
    std::size_t character_length(std::size_t i) const { return cp932_character_length(m_bytes, i); }
    // The first unit `wanted` in [from, end), second bytes included; size() when none.
    std::size_t find_unit(unsigned wanted, std::size_t from) const { return find_unit(wanted, from, size()); }
    std::size_t find_unit(unsigned wanted, std::size_t from, std::size_t end) const {
        if (from >= end)
            return size(); // also spares memchr the null pointer of an empty view
        const void* found = std::memchr(m_bytes.data() + from, static_cast<int>(wanted), end - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data()) : size();
    }
    Cp932Text sub(std::size_t begin, std::size_t end) const {
        return Cp932Text(m_bytes.substr(begin, end - begin));
    }
    std::string_view bytes() const { return m_bytes; }
    static std::size_t bytes_per_unit() { return 1; }
    static void append_ascii(std::string& out, std::string_view ascii) { out += ascii; }

    // A last character that is a first byte without its second.
    bool ends_in_lone_first_byte() const {
        std::size_t last = 0;
        for (std::size_t i = 0; i < size(); i += character_length(i))
            last = i;
        return !empty() && last == size() - 1 && is_cp932_lead_byte(unit(last));
    }

private:
    std::string_view m_bytes;
};

// UTF-16LE: a unit is two bytes, the low one first; every unit is taken as a character of its
// own, as the halves of a surrogate pair are never a delimiter, a blank or an ASCII letter.
class Utf16Text {
public:
    Utf16Text() = default;
    // An even number of bytes.
    explicit Utf16Text(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size() / 2; }
    bool empty() const { return m_bytes.empty(); }
    unsigned unit(std::size_t i) const {
        return static_cast<unsigned char>(m_bytes[2 * i]) | static_cast<unsigned char>(m_bytes[2 * i + 1])
                                                                << 8;
    }
    static std::size_t character_length(std::size_t) { return 1; }
    std::size_t find_unit(unsigned wanted, std::size_t from) const { return find_unit(wanted, from, size()); }
    std::size_t find_unit(unsigned wanted, std::size_t from, std::size_t end) const {
        for (std::size_t at = 2 * from; at < 2 * end;) {
            const void* found =
                std::memchr(m_bytes.data() + at, static_cast<int>(wanted & 0xFF), 2 * end - at);
            if (!found)
                break;
            const auto offset = static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data());
            if (offset % 2 == 0 && static_cast<unsigned char>(m_bytes[offset + 1]) == wanted >> 8)
                return offset / 2;
            at = offset + 1;
        }
        return size();
    }
    Utf16Text sub(std::size_t begin, std::size_t end) const {
        return Utf16Text(m_bytes.substr(2 * begin, 2 * (end - begin)));
    }
    std::string_view bytes() const { return m_bytes; }
    static std::size_t bytes_per_unit() { return 2; }
    static void append_ascii(std::string& out, std::string_view ascii) {
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
    }
    static bool ends_in_lone_first_byte() { return false; }

private:
    std::string_view m_bytes;
};

bool is_blank(unsigned unit) {
    return unit == ' ' || unit == '\t' || unit == '\v';
}

bool is_line_end(unsigned unit) {
    return unit == '\r' || unit == '\n';
}

unsigned ascii_upper(unsigned unit) {
    return unit >= 'a' && unit <= 'z' ? unit - 'a' + 'A' : unit;
}

template <class Text> Text trim_blanks(Text text) {
    // Blanks are below 0x40, so none of them can be the second byte of a character.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text.unit(begin)))
        ++begin;
    while (end > begin && is_blank(text.unit(end - 1)))
        --end;
    return text.sub(begin, end);
}

// The first `wanted` that is a character of its own, never the second byte of one.
template <class Text> std::size_t find_character(const Text& text, char wanted) {
    // Second bytes are 0x40 and above: a character below that is found as a unit.
    if (static_cast<unsigned char>(wanted) < 0x40) {
        const std::size_t found = text.find_unit(wanted, 0);
        return found == text.size() ? std::string_view::npos : found;
    }
    for (std::size_t i = 0; i < text.size(); i += text.character_length(i))
        if (text.unit(i) == static_cast<unsigned char>(wanted))
            return i;
    return std::string_view::npos;
}

// Names match ignoring the case of ASCII letters only; a double-byte character matches only
// itself, though its second byte may look like a letter (ア is 83 41, ヂ is 83 61).
template <class Text> bool names_match(const Text& a, const Text& b) {
    // Most names that differ do so in their first unit; most that match are spelt alike.
    if (a.size() != b.size() || (!a.empty() && ascii_upper(a.unit(0)) != ascii_upper(b.unit(0))))
        return false;
    if (a.bytes() == b.bytes())
        return true;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t length = a.character_length(i);
        if (length == 2) {
            if (a.unit(i) != b.unit(i) || a.unit(i + 1) != b.unit(i + 1))
                return false;
        } else if (ascii_upper(a.unit(i)) != ascii_upper(b.unit(i))) {
            return false;
        }
        i += length;
    }
    return true;
}

// Whether `name`, `size` units at `at` in the file, may be `wanted`: the same length and first
// unit, which tells most names apart before names_match is asked.
template <class Text> bool may_match(const Text& file, std::size_t at, std::size_t size, const Text& wanted) {
    return size == wanted.size() && ascii_upper(file.unit(at)) == ascii_upper(wanted.unit(0));
}

// One line of the file: [begin, end) is its text, [end, next) its line end (empty on a last
// line without one). In units.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;

    bool has_line_end() const { return next > end; }
};

// The lines of a file, in order. A line end can never be the second byte of a character, so lines
// are found without decoding; the next LF is looked for once and remembered, and so is the next
// CR unless the LF is near, so that a file costs linear time whatever its line ends.
template <class Text> class LineScanner {
public:
    explicit LineScanner(const Text& text) : m_text(text) {}

    bool at_end() const { return m_position >= m_text.size(); }

    Line next() {
        const std::size_t begin = m_position;
        const std::size_t end = line_end_from(begin);
        std::size_t next = end;
        if (end < m_text.size())
            next +=
                m_text.unit(end) == '\r' && end + 1 < m_text.size() && m_text.unit(end + 1) == '\n' ? 2 : 1;
        m_position = next;
        return {begin, end, next};
    }

    std::size_t position() const { return m_position; }
    // `line_start`: the start of a line at or after the position.
    void move_to(std::size_t line_start) { m_position = line_start; }

    // Where a line starts, and where its first unit other than a blank is.
    struct LineStart {
        std::size_t line;
        std::size_t first;
    };

    // A unit looked for again and again further on: where it was found last is remembered, so
    // that no part of the file is searched twice.
    struct UnitSearch {
        explicit UnitSearch(unsigned wanted) : unit(wanted) {}
        unsigned unit;
        std::size_t next = std::string_view::npos; // npos: not looked for yet
    };

    // The first line from the position on whose first unit other than a blank is `wanted` or
    // `also` (the same search, or another), looked for from `from` (the position, or later within
    // its line); at `end` when none starts before `end`. Lines are jumped over, not split. Such a
    // unit cannot be the second byte of a character, which follows its first byte.
    LineStart find_line_starting(UnitSearch& wanted, UnitSearch& also, std::size_t from,
                                 std::size_t end) const {
        while (true) {
            const std::size_t found = std::min(next_at(wanted, from), next_at(also, from));
            if (found >= end)
                return {end, end};
            std::size_t begin = found;
            while (begin > m_position && is_blank(m_text.unit(begin - 1)))
                --begin;
            if (begin == m_position || is_line_end(m_text.unit(begin - 1)))
                return {begin, found};
            from = found + 1;
        }
    }
    LineStart find_line_starting(UnitSearch& wanted, std::size_t from, std::size_t end) const {
        return find_line_starting(wanted, wanted, from, end);
    }

    // Moves to the start of the next header line of the section `section`, from header to header.
    void skip_to_section(const Text& section) {
        UnitSearch bracket('[');
        for (std::size_t from = m_position; from < m_text.size();) {
            const LineStart header = find_line_starting(bracket, from, m_text.size());
            if (header.line == m_text.size())
                break;
            if (header_may_name(header.first, section) && names_match(header_name(header.first), section)) {
                m_position = header.line;
                return;
            }
            from = header.first + 1;
        }
        m_position = m_text.size();
    }

private:
    std::size_t next_at(UnitSearch& search, std::size_t from) const {
        if (search.next == std::string_view::npos || search.next < from)
            search.next = m_text.find_unit(search.unit, from);
        return search.next;
    }

    // The first characters must match: most headers differ there, which spares finding their
    // ends. Case is ignored for ASCII only, as in names_match.
    bool header_may_name(std::size_t bracket, const Text& section) const {
        std::size_t first = bracket + 1;
        while (first < m_text.size() && is_blank(m_text.unit(first)))
            ++first;
        return first < m_text.size() && ascii_upper(m_text.unit(first)) == ascii_upper(section.unit(0));
    }

    // The name of the header whose '[' is at `bracket`: up to the first ']' or the end of the
    // line, trimmed. As parse_line finds it, without looking for the line's end first.
    Text header_name(std::size_t bracket) const {
        std::size_t end = bracket + 1;
        while (end < m_text.size() && m_text.unit(end) != ']' && !is_line_end(m_text.unit(end)))
            end += m_text.character_length(end);
        return trim_blanks(m_text.sub(bracket + 1, std::min(end, m_text.size())));
    }

    std::size_t line_end_from(std::size_t from) {
        // A CR before the next LF ends the line there; on a usual line it is looked for up to the
        // LF only, else the next CR is remembered as the LF is.
        const std::size_t lf = find_from(from, '\n', m_next_lf);
        if (lf - from <= 128)
            return std::min(lf, m_text.find_unit('\r', from, lf));
        return std::min(lf, find_from(from, '\r', m_next_cr));
    }

    std::size_t find_from(std::size_t from, unsigned wanted, std::size_t& known) const {
        if (known == std::string_view::npos || known < from)
            known = m_text.find_unit(wanted, from);
        return known;
    }

    const Text& m_text;
    std::size_t m_position = 0;                     // always the start of a line
    std::size_t m_next_cr = std::string_view::npos; // npos: not looked for yet
    std::size_t m_next_lf = std::string_view::npos;
};

enum class LineKind { Other, Header, Key };

template <class Text> struct ParsedLine {
    LineKind kind = LineKind::Other;
    Text name;  // section name of a header, key of a key line; trimmed
    Text value; // value of a key line; trimmed, quotes still on
};

template <class Text> ParsedLine<Text> parse_line(const Text& text) {
    const Text content = trim_blanks(text);
    if (content.empty() || content.unit(0) == ';')
        return {};
    if (content.unit(0) == '[') {
        const Text name = content.sub(1, content.size());
        return {
            LineKind::Header, trim_blanks(name.sub(0, std::min(find_character(name, ']'), name.size()))), {}};
    }
    const std::size_t equals = find_character(text, '=');
    if (equals == std::string_view::npos)
        return {};
    // A line "=x" is a key line with an empty key: it counts where new keys go, but no name
    // asked for is empty, so it is never found.
    return {LineKind::Key, trim_blanks(text.sub(0, equals)), trim_blanks(text.sub(equals + 1, text.size()))};
}

// Where a key is, or would go, in the first section of a name.
template <class Text> struct Lookup {
    bool section_found = false;
    Line header{};
    bool key_found = false;
    Line key_line{};           // the key's line when found
    ParsedLine<Text> key_text; // the key's line, parsed
    bool section_has_keys = false;
    Line last_key_line{}; // when the key is not found: the section's last key line
};

// The key's line in the section whose lines run from the scanner's position to `section_end`.
// Only a line that starts with the key's first character can be its line: those are jumped to.
template <class Text>
void find_key_to_read(const Text& file, LineScanner<Text>& lines, const Text& key, std::size_t section_end,
                      Lookup<Text>& found) {
    const unsigned first = key.unit(0);
    const unsigned other_case = first >= 'a' && first <= 'z'   ? first - 'a' + 'A'
                                : first >= 'A' && first <= 'Z' ? first - 'A' + 'a'
                                                               : first;
    typename LineScanner<Text>::UnitSearch first_search(first), other_case_search(other_case);
    auto& also = other_case == first ? first_search : other_case_search;
    while (true) {
        const std::size_t begin =
            lines.find_line_starting(first_search, also, lines.position(), section_end).line;
        if (begin == section_end)
            return;
        lines.move_to(begin);
        const Line line = lines.next();
        const ParsedLine<Text> parsed = parse_line(file.sub(line.begin, line.end));
        if (parsed.kind == LineKind::Key && names_match(parsed.name, key)) {
            found.key_found = true;
            found.key_line = line;
            found.key_text = parsed;
            return;
        }
    }
}

// What a look-up is for: a read needs the key's line only, a write also where a new key goes.
enum class Purpose { Read, Write };

template <class Text>
Lookup<Text> look_up(const Text& file, const Text& section, const Text& key, Purpose purpose) {
    Lookup<Text> found;
    LineScanner<Text> lines(file);
    auto text_of = [&file](const Line& line) { return file.sub(line.begin, line.end); };
    // Lines outside any section of that name are no concern: only headers are looked at.
    lines.skip_to_section(section);
    if (lines.at_end())
        return found;
    found.section_found = true;
    found.header = lines.next();
    if (purpose == Purpose::Read) {
        typename LineScanner<Text>::UnitSearch bracket('[');
        const std::size_t section_end = lines.find_line_starting(bracket, lines.position(), file.size()).line;
        find_key_to_read(file, lines, key, section_end, found);
        return found;
    }
    while (!lines.at_end()) {
        const Line line = lines.next();
        const ParsedLine<Text> parsed = parse_line(text_of(line));
        if (parsed.kind == LineKind::Header)
            break; // only the first section of the name counts
        if (parsed.kind != LineKind::Key)
            continue;
        if (names_match(parsed.name, key)) {
            found.key_found = true;
            found.key_line = line;
            found.key_text = parsed;
            break;
        }
        found.section_has_keys = true;
        found.last_key_line = line;
    }
    return found;
}

template <class Text> Text without_outer_quotes(const Text& value) {
    if (value.size() >= 2 && (value.unit(0) == '"' || value.unit(0) == '\'') &&
        value.unit(value.size() - 1) == value.unit(0))
        return value.sub(1, value.size() - 1);
    return value;
}

// The value as read, trimmed and without its quotes; std::nullopt when the key is not there.
template <class Text> std::optional<Text> read_value(const Text& file, Text section, Text key) {
    // Trimmed as the file's names are, so that every name written is found again.
    section = trim_blanks(section);
    key = trim_blanks(key);
    if (section.empty() || key.empty())
        return std::nullopt;
    const Lookup<Text> found = look_up(file, section, key, Purpose::Read);
    if (!found.key_found)
        return std::nullopt;
    return without_outer_quotes(found.key_text.value);
}

template <class Text> bool holds_line_end(const Text& text) {
    return text.find_unit('\r', 0) < text.size() || text.find_unit('\n', 0) < text.size();
}

// A name that would not read back as itself, or would change the file's structure.
template <class Text> bool is_writable_name(const Text& name, char forbidden) {
    return !name.empty() && !holds_line_end(name) &&
           find_character(name, forbidden) == std::string_view::npos;
}

// Whether a write of these names (trimmed) and this value is made at all. A key with '=' or a
// section with ']' would be read back as another name; a key starting with '[' or ';' would
// become a header or a comment; a line break would inject lines.
template <class Text> bool is_writable(const Text& section, const Text& key, const Text& value) {
    return is_writable_name(section, ']') && is_writable_name(key, '=') && key.unit(0) != '[' &&
           key.unit(0) != ';' && !holds_line_end(value);
}

// The write as an edit of `file`, in units; its text in the file's encoding.
template <class Text>
std::optional<ProfileEdit> edit_of(const Text& file, Text section, Text key, const Text& value) {
    // Trimmed as the file's names are, so that every name written is found again.
    section = trim_blanks(section);
    key = trim_blanks(key);
    if (!is_writable(section, key, value))
        return std::nullopt;

    const Lookup<Text> found = look_up(file, section, key, Purpose::Write);
    ProfileEdit edit;
    auto append_key_line = [&](const Text& name) {
        edit.text.append(name.bytes());
        Text::append_ascii(edit.text, "=");
        edit.text.append(value.bytes());
    };
    if (found.key_found) {
        edit.begin = found.key_line.begin;
        edit.end = found.key_line.end;
        append_key_line(found.key_text.name);
    } else if (found.section_found) {
        const Line& after = found.section_has_keys ? found.last_key_line : found.header;
        edit.begin = edit.end = after.next;
        if (!after.has_line_end())
            Text::append_ascii(edit.text, "\r\n");
        append_key_line(key);
        Text::append_ascii(edit.text, "\r\n");
    } else {
        // A new header whose name ends in a lone first byte would take its ']' for the second.
        if (section.ends_in_lone_first_byte())
            return std::nullopt;
        edit.begin = edit.end = file.size();
        if (!file.empty() && !is_line_end(file.unit(file.size() - 1)))
            Text::append_ascii(edit.text, "\r\n");
        Text::append_ascii(edit.text, "[");
        edit.text.append(section.bytes());
        Text::append_ascii(edit.text, "]\r\n");
        append_key_line(key);
        Text::append_ascii(edit.text, "\r\n");
    }
    edit.begin *= Text::bytes_per_unit();
    edit.end *= Text::bytes_per_unit();
    return edit;
}

// The characters of a UTF-16LE file: after the mark, whole units only.
Utf16Text utf16_units(std::string_view file_bytes) {
    const std::string_view units = file_bytes.substr(utf16_mark.size());
    return Utf16Text(units.substr(0, units.size() & ~std::size_t{1}));
}

} // namespace

std::string ProfileEdit::applied_to(std::string_view file_bytes) const {
    std::string result;
    result.reserve(file_bytes.size() - (end - begin) + text.size());
    result.append(file_bytes.substr(0, begin));
    result.append(text);
    result.append(file_bytes.substr(end));
    return result;
}

std::string_view cut_to_result_buffer(std::string_view value) {
    if (value.size() <= max_value_bytes)
        return value;
    std::size_t length = 0;
    while (length < max_value_bytes) {
        const std::size_t next = length + cp932_character_length(value, length);
        if (next > max_value_bytes)
            break; // the cut would keep a first byte without its second: drop that half character
        length = next;
    }
    return value.substr(0, length);
}

bool is_utf16_profile(std::string_view file_bytes) {
    return file_bytes.starts_with(utf16_mark);
}

std::string profile_read(std::string_view file_bytes, std::string_view section, std::string_view key) {
    if (is_utf16_profile(file_bytes))
        return {};
    const auto value = read_value(Cp932Text(file_bytes), Cp932Text(section), Cp932Text(key));
    return value ? std::string(cut_to_result_buffer(value->bytes())) : std::string();
}

std::optional<ProfileEdit> profile_edit(std::string_view file_bytes, std::string_view section,
                                        std::string_view key, std::string_view value) {
    if (is_utf16_profile(file_bytes))
        return std::nullopt;
    return edit_of(Cp932Text(file_bytes), Cp932Text(section), Cp932Text(key), Cp932Text(value));
}

std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value) {
    const auto edit = profile_edit(file_bytes, section, key, value);
    return edit ? std::optional<std::string>(edit->applied_to(file_bytes)) : std::nullopt;
}

std::string profile_read_utf16(std::string_view file_bytes, std::string_view section, std::string_view key) {
    if (!is_utf16_profile(file_bytes) || section.size() % 2 != 0 || key.size() % 2 != 0)
        return {};
    const auto value = read_value(utf16_units(file_bytes), Utf16Text(section), Utf16Text(key));
    return value ? std::string(value->bytes()) : std::string();
}

std::optional<ProfileEdit> profile_edit_utf16(std::string_view file_bytes, std::string_view section,
                                              std::string_view key, std::string_view value) {
    if (!is_utf16_profile(file_bytes) || file_bytes.size() % 2 != 0 || section.size() % 2 != 0 ||
        key.size() % 2 != 0 || value.size() % 2 != 0)
        return std::nullopt;
    auto edit = edit_of(utf16_units(file_bytes), Utf16Text(section), Utf16Text(key), Utf16Text(value));
    if (edit) {
        edit->begin += utf16_mark.size();
        edit->end += utf16_mark.size();
    }
    return edit;
}

namespace {

std::size_t offset_in(std::string_view file_bytes, const Cp932Text& part) {
    return static_cast<std::size_t>(part.bytes().data() - file_bytes.data());
}

} // namespace

ProfileIndex::ProfileIndex(std::string_view file_bytes) {
    if (is_utf16_profile(file_bytes))
        return;
    const Cp932Text file(file_bytes);
    LineScanner<Cp932Text> lines(file);
    LineScanner<Cp932Text>::UnitSearch bracket('[');
    while (true) {
        const std::size_t header = lines.find_line_starting(bracket, lines.position(), file.size()).line;
        if (!m_sections.empty())
            m_sections.back().end = header;
        if (header == file.size())
            return;
        lines.move_to(header);
        const Line line = lines.next();
        const Cp932Text name = parse_line(file.sub(line.begin, line.end)).name;
        const std::size_t name_begin = offset_in(file_bytes, name);
        m_sections.push_back({name_begin, name_begin + name.size(), line.next, file.size()});
        m_tags.push_back({static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), UINT32_MAX)),
                          name.empty() ? 0 : ascii_upper(name.unit(0))});
    }
}

void ProfileIndex::find_key_lines(std::string_view file_bytes, std::size_t begin, std::size_t end,
                                  std::vector<KeyLine>& keys) {
    // The lines as LineScanner splits them and parse_line reads them, in one pass over each: the
    // delimiters and blanks are below 0x40, so none of them is the second byte of a character.
    const char* bytes = file_bytes.data();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    // Room for a section of the program's, eleven courses, at once.
    keys.reserve(16);
    for (std::size_t line = begin; line < end;) {
        std::size_t line_end = line;
        std::size_t equals = std::string_view::npos;
        for (; line_end < end && bytes[line_end] != '\r' && bytes[line_end] != '\n'; ++line_end)
            if (bytes[line_end] == '=' && equals == std::string_view::npos)
                equals = line_end;
        std::size_t first = line;
        while (first < line_end && blank(bytes[first]))
            ++first;
        if (equals != std::string_view::npos && bytes[first] != ';' && bytes[first] != '[') {
            std::size_t name_end = equals;
            while (name_end > first && blank(bytes[name_end - 1]))
                --name_end;
            std::size_t value = equals + 1;
            std::size_t value_end = line_end;
            while (value < value_end && blank(bytes[value]))
                ++value;
            while (value_end > value && blank(bytes[value_end - 1]))
                --value_end;
            keys.push_back({first, name_end - first, value, value_end - value, line, line_end});
        }
        line = line_end;
        if (line < end)
            line += bytes[line] == '\r' && line + 1 < file_bytes.size() && bytes[line + 1] == '\n' ? 2 : 1;
    }
}

const std::vector<ProfileIndex::KeyLine>* ProfileIndex::keys_of(std::string_view file_bytes,
                                                                std::string_view section) {
    const Cp932Text file(file_bytes);
    const Cp932Text section_name(section);
    const unsigned first = ascii_upper(section_name.unit(0));
    auto names = [&](const Section& candidate) {
        return names_match(file.sub(candidate.name_begin, candidate.name_end), section_name);
    };
    // The section found last is the first of its name.
    Section* found = m_last_found && names(*m_last_found) ? m_last_found : nullptr;
    for (std::size_t i = 0; !found && i < m_tags.size(); ++i)
        if (m_tags[i].size == section_name.size() && m_tags[i].first == first && names(m_sections[i]))
            found = &m_sections[i];
    if (found) {
        m_last_found = found;
        Section& candidate = *found;
        // Only the first section of the name counts. Its key lines are found the first time.
        if (!candidate.keys_found) {
            find_key_lines(file_bytes, candidate.body, candidate.end, candidate.keys);
            candidate.keys_found = true;
        }
        return &candidate.keys;
    }
    return nullptr;
}

std::string ProfileIndex::read(std::string_view file_bytes, std::string_view section, std::string_view key) {
    const Cp932Text file(file_bytes);
    const Cp932Text section_name = trim_blanks(Cp932Text(section));
    const Cp932Text key_name = trim_blanks(Cp932Text(key));
    if (section_name.empty() || key_name.empty())
        return {};
    const std::vector<KeyLine>* keys = keys_of(file_bytes, section_name.bytes());
    if (!keys)
        return {};
    for (const KeyLine& line : *keys) {
        if (may_match(file, line.name, line.name_size, key_name) &&
            names_match(file.sub(line.name, line.name + line.name_size), key_name)) {
            const Cp932Text value = file.sub(line.value, line.value + line.value_size);
            return std::string(cut_to_result_buffer(without_outer_quotes(value).bytes()));
        }
    }
    return {};
}

bool ProfileIndex::leaves_unchanged(std::string_view file_bytes, std::string_view section,
                                    std::string_view key, std::string_view value) {
    const Cp932Text file(file_bytes);
    const Cp932Text section_name = trim_blanks(Cp932Text(section));
    const Cp932Text key_name = trim_blanks(Cp932Text(key));
    // Names found in the file are ones a write takes: a header's name holds no ']' and a key's no
    // '=', neither starts a comment or a header or holds a line end; and a value that is the
    // rest of a line holds no line end either. So only names that are there need be looked for.
    if (is_utf16_profile(file_bytes) || section_name.empty() || key_name.empty())
        return false;
    const std::vector<KeyLine>* keys = keys_of(file_bytes, section_name.bytes());
    if (!keys)
        return false;
    for (const KeyLine& line : *keys) {
        if (!may_match(file, line.name, line.name_size, key_name) ||
            !names_match(file.sub(line.name, line.name + line.name_size), key_name))
            continue;
        // The write makes the key's line its name as the file spells it, '=' and the value.
        const std::string_view text = file_bytes.substr(line.line, line.line_end - line.line);
        return line.name == line.line && text.size() == line.name_size + 1 + value.size() &&
               text[line.name_size] == '=' && text.substr(line.name_size + 1) == value;
    }
    return false;
}

} // namespace platform
