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
    if (at + 1 >= text.size() || !((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)))
        return 1;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC) ? 2 : 1;
}

std::size_t find_character(std::string_view text, char wanted) {
    for (std::size_t at = 0; at < text.size(); at += character_length(text, at))
        if (text[at] == wanted)
            return at;
    return std::string_view::npos;
}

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

struct Line {
    std::size_t begin; // its text is [begin, end), its line end [end, next)
    std::size_t end;
    std::size_t next;
};

std::vector<Line> lines_of(std::string_view file) {
    std::vector<Line> lines;
    for (std::size_t begin = 0; begin < file.size();) {
        std::size_t end = begin;
        while (end < file.size() && !is_line_end(file[end]))
            ++end;
        std::size_t next = end;
        if (next < file.size())
            next += file.substr(next, 2) == crlf ? 2 : 1;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

enum class Kind { Other, Header, Key };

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
        return {Kind::Header, trim(inside.substr(0, find_character(inside, ']'))), {}};
    }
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

Place place_of(std::string_view file, const std::vector<Line>& lines, std::string_view section,
               std::string_view key) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed line = parsed(file.substr(lines[i].begin, lines[i].end - lines[i].begin));
        if (!place.header) {
            if (line.kind == Kind::Header && same_name(line.name, section))
                place.header = i;
            continue;
        }
        if (line.kind == Kind::Header)
            break;
        if (line.kind != Kind::Key)
            continue;
        if (same_name(line.name, key)) {
            place.key = i;
            place.last_key.reset();
            break;
        }
        place.last_key = i;
    }
    return place;
}

bool is_utf16(std::string_view file) {
    return file.starts_with("\xFF\xFE");
}

} // namespace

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
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::size_t kept = 0;
    while (kept < value.size() && kept + character_length(value, kept) <= result_bytes)
        kept += character_length(value, kept);
    return std::string(value.substr(0, kept));
}

std::string read(std::string_view file, std::string_view section, std::string_view key) {
    if (trim(section).empty() || trim(key).empty() || is_utf16(file))
        return {};
    const std::vector<Line> lines = lines_of(file);
    const Place place = place_of(file, lines, section, key);
    if (!place.key)
        return {};
    const Line& line = lines[*place.key];
    return value_as_read(parsed(file.substr(line.begin, line.end - line.begin)).value);
}

std::optional<Edit> write(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view value) {
    section = trim(section);
    key = trim(key);
    auto has_line_end = [](std::string_view text) {
        return text.find_first_of(crlf) != std::string_view::npos;
    };
    if (section.empty() || key.empty() || has_line_end(section) || has_line_end(key) || has_line_end(value) ||
        is_utf16(file))
        return std::nullopt;

    const std::vector<Line> lines = lines_of(file);
    const Place place = place_of(file, lines, section, key);
    const std::string key_line = std::string(key) + "=" + std::string(value);
    if (place.key) {
        const Line& line = lines[*place.key];
        const Parsed old = parsed(file.substr(line.begin, line.end - line.begin));
        return Edit{Edit::Kind::ReplaceLine, line.begin, line.end,
                    std::string(old.name) + "=" + std::string(value)};
    }
    if (place.header) {
        const Line& after = lines[place.last_key.value_or(*place.header)];
        const std::string line_end = after.next == after.end ? std::string(crlf) : std::string();
        return Edit{Edit::Kind::InsertLine, after.next, after.next, line_end + key_line + std::string(crlf)};
    }
    const std::string line_end =
        !file.empty() && !is_line_end(file.back()) ? std::string(crlf) : std::string();
    return Edit{Edit::Kind::AppendSection, file.size(), file.size(),
                line_end + "[" + std::string(section) + "]" + std::string(crlf) + key_line +
                    std::string(crlf)};
}

std::string applied(std::string_view file, const Edit& edit) {
    return std::string(file.substr(0, edit.begin)) + edit.text + std::string(file.substr(edit.end));
}

} // namespace racefeed_fuzz::reference
