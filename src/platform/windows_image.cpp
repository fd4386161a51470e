#include "platform/windows_image.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t rt_manifest = 24;
// The manifest Windows creates a process with; the others are a DLL's.
constexpr std::uint32_t process_manifest = 1;
constexpr std::uint16_t pe32_magic = 0x10B;
constexpr std::uint16_t pe32_plus_magic = 0x20B;
constexpr std::size_t coff_header_bytes = 20;
constexpr std::size_t section_header_bytes = 40;
constexpr std::size_t directory_bytes = 16;
constexpr std::size_t entry_bytes = 8;
constexpr std::size_t data_entry_bytes = 16;
constexpr std::uint32_t resource_directory_index = 2;
constexpr std::uint32_t names_a_subdirectory = 0x80000000u;

std::uint32_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

struct Section {
    std::uint32_t address = 0; // where it is mapped, relative to the image's base
    std::uint32_t file_size = 0;
    std::uint32_t file_offset = 0;
};

// The image's bytes as the reader gives them, each read taken only when it is whole.
class Image {
public:
    explicit Image(const ImageBytes& read) : m_read(read) {}

    std::optional<std::string> at(std::uint64_t offset, std::size_t length) const {
        std::string bytes = m_read(offset, length);
        if (bytes.size() != length)
            return std::nullopt;
        return bytes;
    }

    void set_sections(std::vector<Section> sections) { m_sections = std::move(sections); }

    // `length` bytes from the image address `address`, where one section holds all of them in
    // the file (the rest of a section is zeros the loader adds, never a table Windows reads).
    std::optional<std::string> mapped(std::uint64_t address, std::size_t length) const {
        for (const Section& section : m_sections) {
            if (address < section.address)
                continue;
            const std::uint64_t inside = address - section.address;
            if (inside + length <= section.file_size)
                return at(std::uint64_t{section.file_offset} + inside, length);
        }
        return std::nullopt;
    }

private:
    const ImageBytes& m_read;
    std::vector<Section> m_sections;
};

// The entries of the resource directory at `offset` (from the resource table's start): its
// named entries first, then those with an identifier, as Windows orders them.
struct Directory {
    std::string entries;
    std::uint32_t named = 0;

    std::size_t count() const { return entries.size() / entry_bytes; }
    std::uint32_t name(std::size_t index) const { return u32(entries, index * entry_bytes); }
    std::uint32_t target(std::size_t index) const { return u32(entries, index * entry_bytes + 4); }
};

std::optional<Directory> directory_at(const Image& image, std::uint32_t resources, std::uint32_t offset) {
    const auto header = image.mapped(std::uint64_t{resources} + offset, directory_bytes);
    if (!header)
        return std::nullopt;
    const std::uint32_t named = u16(*header, 12);
    const std::size_t count = named + u16(*header, 14);
    auto entries = image.mapped(std::uint64_t{resources} + offset + directory_bytes, count * entry_bytes);
    if (!entries)
        return std::nullopt;
    return Directory{std::move(*entries), named};
}

// Where the entry of identifier `id` leads, or the first entry's target when `id` is none.
std::optional<std::uint32_t> find_entry(const Directory& directory, std::optional<std::uint32_t> id) {
    for (std::size_t index = id ? directory.named : 0; index < directory.count(); ++index)
        if (!id || directory.name(index) == *id)
            return directory.target(index);
    return std::nullopt;
}

// The bytes of the resource of `type` and `id` in the language found first, through the three
// levels of the resource table at image address `resources`.
std::optional<std::string> resource(const Image& image, std::uint32_t resources, std::uint32_t type,
                                    std::uint32_t id) {
    std::uint32_t offset = 0;
    for (const std::optional<std::uint32_t> level :
         {std::optional(type), std::optional(id), std::optional<std::uint32_t>()}) {
        const auto directory = directory_at(image, resources, offset);
        if (!directory)
            return std::nullopt;
        const auto target = find_entry(*directory, level);
        // Types and names lead to directories; a language leads to the data.
        if (!target || ((*target & names_a_subdirectory) != 0) != level.has_value())
            return std::nullopt;
        offset = *target & ~names_a_subdirectory;
    }
    const auto data = image.mapped(std::uint64_t{resources} + offset, data_entry_bytes);
    if (!data)
        return std::nullopt;
    const std::uint32_t size = u32(*data, 4);
    if (size > max_manifest_bytes)
        return std::nullopt;
    return image.mapped(u32(*data, 0), size);
}

// The index just past the first `end` from `at`, or the text's end.
std::size_t past(std::string_view text, std::size_t at, std::string_view end) {
    const std::size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// The index just past the '>' that ends the tag whose attributes start at `at`: a '>' in a quoted
// value is no end.
std::size_t past_tag(std::string_view text, std::size_t at) {
    char quote = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return at + 1;
    }
    return text.size();
}

// The manifest's markup as single bytes: ASCII as it is, every other character '?'. What is
// looked for (names of elements) is ASCII.
std::string markup_of(std::string_view manifest) {
    const bool little = manifest.starts_with("\xFF\xFE");
    if (!little && !manifest.starts_with("\xFE\xFF"))
        return std::string(manifest.starts_with("\xEF\xBB\xBF") ? manifest.substr(3) : manifest);
    std::string text;
    text.reserve(manifest.size() / 2);
    for (std::size_t at = 2; at + 1 < manifest.size(); at += 2) {
        const auto low = static_cast<unsigned char>(manifest[little ? at : at + 1]);
        const auto high = static_cast<unsigned char>(manifest[little ? at + 1 : at]);
        text += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
    }
    return text;
}

} // namespace

ProgramImage read_program_image(const ImageBytes& read) {
    Image image(read);
    ProgramImage result;
    const auto dos = image.at(0, 64);
    if (!dos || !dos->starts_with("MZ"))
        return result;
    const std::uint64_t headers = u32(*dos, 0x3C);
    const auto coff = image.at(headers, 4 + coff_header_bytes);
    if (!coff || !coff->starts_with(std::string_view("PE\0\0", 4)))
        return result;
    const std::uint32_t section_count = u16(*coff, 4 + 2);
    const std::uint32_t optional_size = u16(*coff, 4 + 16);
    const std::uint64_t optional_at = headers + 4 + coff_header_bytes;
    const auto optional = image.at(optional_at, optional_size);
    if (!optional || optional_size < 2)
        return result;
    const std::uint32_t magic = u16(*optional, 0);
    if (magic != pe32_magic && magic != pe32_plus_magic)
        return result;
    result.kind = magic == pe32_magic ? ProgramImage::Kind::Bits32 : ProgramImage::Kind::Bits64;

    // The directory counts and the directories follow the fields whose width differs.
    const std::size_t count_at = magic == pe32_magic ? 92 : 108;
    const std::size_t resources_at = count_at + 4 + resource_directory_index * 8;
    if (optional_size < resources_at + 8 || u32(*optional, count_at) <= resource_directory_index)
        return result;
    const std::uint32_t resources = u32(*optional, resources_at);
    if (resources == 0 || u32(*optional, resources_at + 4) == 0)
        return result;

    const auto table = image.at(optional_at + optional_size, section_count * section_header_bytes);
    if (!table)
        return result;
    std::vector<Section> sections;
    for (std::size_t at = 0; at < table->size(); at += section_header_bytes)
        sections.push_back({u32(*table, at + 12), u32(*table, at + 16), u32(*table, at + 20)});
    image.set_sections(std::move(sections));
    result.manifest = resource(image, resources, rt_manifest, process_manifest);
    return result;
}

ProgramImage read_program_image(std::string_view bytes) {
    return read_program_image([bytes](std::uint64_t offset, std::size_t length) {
        return offset < bytes.size() ? std::string(bytes.substr(offset, length)) : std::string();
    });
}

bool names_execution_level(std::string_view manifest) {
    const std::string markup = markup_of(manifest);
    const std::string_view text = markup;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = past(text, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = past(text, at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = past(text, at + 2, "?>");
        } else if (rest.starts_with("<!")) {
            at = past_tag(text, at + 2);
        } else {
            const std::size_t name_at = rest.starts_with("</") ? at + 2 : at + 1;
            const std::size_t name_end = std::min(text.find_first_of(" \t\r\n/>", name_at), text.size());
            std::string_view name = text.substr(name_at, name_end - name_at);
            // The element's own name, whatever prefix names its namespace.
            if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            if (name == "requestedExecutionLevel")
                return true;
            at = past_tag(text, name_end);
        }
    }
    return false;
}

} // namespace platform
