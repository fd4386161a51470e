#include "platform/pe_image.h"

#include <fstream>
#include <string>

namespace platform {
namespace {

// A little-endian number at `offset`, or std::nullopt when the bytes end before it does.
template <class Number> std::optional<Number> number_at(std::string_view bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Number))
        return std::nullopt;
    Number value = 0;
    for (std::size_t i = sizeof(Number); i > 0; --i)
        value = static_cast<Number>((value << 8) | static_cast<unsigned char>(bytes[offset + i - 1]));
    return value;
}

constexpr std::size_t new_header_pointer = 0x3C; // e_lfanew
constexpr std::size_t file_header_size = 20;
constexpr std::size_t size_of_optional_header = 16; // within the file header
constexpr std::uint16_t pe32_magic = 0x10B;
constexpr std::uint16_t pe32_plus_magic = 0x20B;
constexpr std::size_t subsystem_offset = 68; // within the optional header, alike in both kinds

} // namespace

std::optional<PeImage> read_pe_headers(std::string_view bytes) {
    if (!bytes.starts_with("MZ"))
        return std::nullopt;
    const std::optional<std::uint32_t> pe = number_at<std::uint32_t>(bytes, new_header_pointer);
    if (!pe || *pe > bytes.size() || bytes.substr(*pe, 4) != std::string_view("PE\0\0", 4))
        return std::nullopt;
    const std::size_t file_header = *pe + 4;
    const std::size_t optional_header = file_header + file_header_size;
    const auto machine = number_at<std::uint16_t>(bytes, file_header);
    const auto optional_size = number_at<std::uint16_t>(bytes, file_header + size_of_optional_header);
    const auto magic = number_at<std::uint16_t>(bytes, optional_header);
    const auto subsystem = number_at<std::uint16_t>(bytes, optional_header + subsystem_offset);
    if (!machine || !optional_size || !magic || !subsystem || *optional_size < subsystem_offset + 2 ||
        (*magic != pe32_magic && *magic != pe32_plus_magic))
        return std::nullopt;
    return PeImage{.machine = *machine, .pe32_plus = *magic == pe32_plus_magic, .subsystem = *subsystem};
}

std::optional<PeImage> read_pe_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(pe_header_bytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return read_pe_headers(bytes);
}

} // namespace platform
