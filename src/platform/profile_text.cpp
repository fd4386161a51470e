#include "platform/profile_text.h"

#include "platform/encoding.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The reader's result buffer holds 80 bytes, its terminating NUL among them.
constexpr std::size_t max_value_bytes = 79;
constexpr std::string_view crlf = "\r\n";

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\v';
}

std::string_view trim_blanks(std::string_view text) {
    // Blanks are below 0x40, so none of them can be the second byte of a character.
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first `wanted` that is a character of its own, never the second byte of one.
std::size_t find_character(std::string_view text, char wanted) {
    for (std::size_t i = 0; i < text.size(); i += cp932_character_length(text, i))
        if (text[i] == wanted)
            return i;
    return std::string_view::npos;
}

// Names match ignoring the case of ASCII letters only; a double-byte character matches only
// itself, though its second byte may look like a letter (ア is 83 41, ヂ is 83 61).
bool names_match(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t length = cp932_character_length(a, i);
        if (length == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
        } else if (ascii_upper(a[i]) != ascii_upper(b[i])) {
            return false;
        }
        i += length;
    }
    return true;
}

bool is_line_end(char byte) {
    return byte == '\r' || byte == '\n';
}

// One line of the file: [begin, end) is its text, [end, next) its line end (empty on a last
// line without one).
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;

    bool has_line_end() const { return next > end; }
};

// The lines of a file, in order. A line end can never be the second byte of a character, so lines
// are found without decoding; the next CR and the next LF are each looked for once and remembered,
// so that a file costs linear time whatever its line ends.
class LineScanner {
public:
    explicit LineScanner(std::string_view bytes) : m_bytes(bytes) {}

    bool at_end() const { return m_position >= m_bytes.size(); }

    Line next() {
        const std::size_t begin = m_position;
        const std::size_t end =
            std::min(find_from(begin, '\r', m_next_cr), find_from(begin, '\n', m_next_lf));
        std::size_t next = end;
        if (end < m_bytes.size())
            next += m_bytes[end] == '\r' && end + 1 < m_bytes.size() && m_bytes[end + 1] == '\n' ? 2 : 1;
        m_position = next;
        return {begin, end, next};
    }

    // Moves to the start of the next header line, jumping from '[' to '[' instead of splitting
    // the lines in between. A '[' begins a header when only blanks stand between it and the
    // start of its line; it cannot then be the second byte of a character.
    void skip_to_header() {
        for (std::size_t from = m_position; from < m_bytes.size();) {
            const void* found = std::memchr(m_bytes.data() + from, '[', m_bytes.size() - from);
            if (!found)
                break;
            const auto bracket = static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data());
            std::size_t begin = bracket;
            while (begin > m_position && is_blank(m_bytes[begin - 1]))
                --begin;
            if (begin == m_position || is_line_end(m_bytes[begin - 1])) {
                m_position = begin;
                return;
            }
            from = bracket + 1;
        }
        m_position = m_bytes.size();
    }

private:
    std::size_t find_from(std::size_t from, char wanted, std::size_t& known) const {
        if (known == std::string_view::npos || known < from) {
            const void* found = std::memchr(m_bytes.data() + from, wanted, m_bytes.size() - from);
            known = found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_bytes.data())
                          : m_bytes.size();
        }
        return known;
    }

    std::string_view m_bytes;
    std::size_t m_position = 0;                     // always the start of a line
    std::size_t m_next_cr = std::string_view::npos; // npos: not looked for yet
    std::size_t m_next_lf = std::string_view::npos;
};

enum class LineKind { Other, Header, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name of a header, key of a key line; trimmed
    std::string_view value; // value of a key line; trimmed, quotes still on
};

ParsedLine parse_line(std::string_view text) {
    const std::string_view content = trim_blanks(text);
    if (content.empty() || content.front() == ';')
        return {};
    if (content.front() == '[') {
        std::string_view name = content.substr(1);
        name = name.substr(0, find_character(name, ']'));
        return {LineKind::Header, trim_blanks(name), {}};
    }
    const std::size_t equals = find_character(text, '=');
    if (equals == std::string_view::npos)
        return {};
    // A line "=x" is a key line with an empty key: it counts where new keys go, but no name
    // asked for is empty, so it is never found.
    return {LineKind::Key, trim_blanks(text.substr(0, equals)), trim_blanks(text.substr(equals + 1))};
}

// Where a key is, or would go, in the first section of a name.
struct Lookup {
    bool section_found = false;
    Line header{};
    bool key_found = false;
    Line key_line{};     // the key's line when found
    ParsedLine key_text; // the key's line, parsed
    bool section_has_keys = false;
    Line last_key_line{}; // when the key is not found: the section's last key line
};

Lookup look_up(std::string_view bytes, std::string_view section, std::string_view key) {
    Lookup found;
    LineScanner lines(bytes);
    auto text_of = [bytes](const Line& line) { return bytes.substr(line.begin, line.end - line.begin); };
    // Lines outside any section of that name are no concern: only headers are looked at.
    while (!found.section_found) {
        lines.skip_to_header();
        if (lines.at_end())
            return found;
        const Line line = lines.next();
        if (names_match(parse_line(text_of(line)).name, section)) {
            found.section_found = true;
            found.header = line;
        }
    }
    while (!lines.at_end()) {
        const Line line = lines.next();
        const ParsedLine parsed = parse_line(text_of(line));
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

std::string_view without_outer_quotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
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

// Windows reads a file that starts with the UTF-16LE mark as UTF-16; the program never writes
// one, so such a file reads as empty and is never rewritten as code page 932.
bool is_utf16_file(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE");
}

// A name that would not read back as itself, or would change the file's structure.
bool is_writable_name(std::string_view name, char forbidden) {
    return !name.empty() && name.find_first_of(crlf) == std::string_view::npos &&
           find_character(name, forbidden) == std::string_view::npos;
}

// A new section whose last character is a first byte without its second would take the closing
// ']' of its header for that second byte, and the header would then name another section.
bool ends_in_lone_first_byte(std::string_view name) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < name.size(); i += cp932_character_length(name, i))
        last = i;
    return !name.empty() && last == name.size() - 1 &&
           is_cp932_lead_byte(static_cast<unsigned char>(name.back()));
}

} // namespace

std::string profile_read(std::string_view file_bytes, std::string_view section, std::string_view key) {
    // Trimmed as the file's names are, so that every name written is found again.
    section = trim_blanks(section);
    key = trim_blanks(key);
    if (section.empty() || key.empty() || is_utf16_file(file_bytes))
        return {};
    const Lookup found = look_up(file_bytes, section, key);
    if (!found.key_found)
        return {};
    return std::string(cut_to_result_buffer(without_outer_quotes(found.key_text.value)));
}

std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value) {
    // Trimmed as the file's names are, so that every name written is found again.
    section = trim_blanks(section);
    key = trim_blanks(key);
    // A key with '=' or a section with ']' would be read back as another name; a key starting
    // with '[' or ';' would become a header or a comment; a line break would inject lines.
    if (!is_writable_name(section, ']') || !is_writable_name(key, '=') || key.front() == '[' ||
        key.front() == ';' || value.find_first_of(crlf) != std::string_view::npos ||
        is_utf16_file(file_bytes))
        return std::nullopt;

    const Lookup found = look_up(file_bytes, section, key);
    std::string result;
    result.reserve(file_bytes.size() + section.size() + key.size() + value.size() + 8);
    if (found.key_found) {
        const Line& line = found.key_line;
        result.append(file_bytes.substr(0, line.begin));
        result.append(found.key_text.name);
        result += '=';
        result.append(value);
        result.append(file_bytes.substr(line.end));
    } else if (found.section_found) {
        const Line& after = found.section_has_keys ? found.last_key_line : found.header;
        result.append(file_bytes.substr(0, after.next));
        if (!after.has_line_end())
            result.append(crlf);
        result.append(key);
        result += '=';
        result.append(value);
        result.append(crlf);
        result.append(file_bytes.substr(after.next));
    } else {
        if (ends_in_lone_first_byte(section))
            return std::nullopt;
        result.append(file_bytes);
        if (!file_bytes.empty() && !is_line_end(file_bytes.back()))
            result.append(crlf);
        result += '[';
        result.append(section);
        result += ']';
        result.append(crlf);
        result.append(key);
        result += '=';
        result.append(value);
        result.append(crlf);
    }
    return result;
}

} // namespace platform
