#include "support/program_images.h"

namespace test_support {
namespace {

void put16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

constexpr std::uint32_t headers_at = 0x80;
constexpr std::uint32_t section_file_offset = 0x400;
constexpr std::uint32_t section_address = 0x1000;
constexpr std::uint32_t file_alignment = 0x200;

// The resource table with one type, one name and one language leading to the manifest, which
// follows the table; addresses as mapped at `section_address`.
std::string resource_table(const std::string& manifest, std::uint32_t id) {
    std::string table(0x58, '\0');
    // Each directory: 16 bytes of header, the count of identified entries at 14, then one entry.
    const auto directory = [&](std::size_t at, std::uint32_t name, std::uint32_t target) {
        put16(table, at + 14, 1);
        put32(table, at + 16, name);
        put32(table, at + 20, target);
    };
    directory(0x00, 24, 0x80000000u | 0x18);
    directory(0x18, id, 0x80000000u | 0x30);
    directory(0x30, 0x0411, 0x48);
    put32(table, 0x48, section_address + 0x58);
    put32(table, 0x4C, static_cast<std::uint32_t>(manifest.size()));
    return table + manifest;
}

} // namespace

std::string program_image(const ProgramImageSpec& shape) {
    const bool wide = shape.bits == ProgramImageSpec::Bits::Bits64;
    const std::uint32_t optional_size = wide ? 240 : 224;
    const std::string resources = shape.manifest ? resource_table(*shape.manifest, shape.manifest_id) : "";
    const std::uint32_t raw_size =
        static_cast<std::uint32_t>((resources.size() + file_alignment - 1) / file_alignment * file_alignment);
    std::string image(section_file_offset + raw_size, '\0');

    image[0] = 'M';
    image[1] = 'Z';
    put32(image, 0x3C, headers_at);
    image.replace(headers_at, 4, std::string_view("PE\0\0", 4));
    const std::size_t coff = headers_at + 4;
    put16(image, coff, wide ? 0x8664 : 0x014C);
    put16(image, coff + 2, 1);
    put16(image, coff + 16, optional_size);
    put16(image, coff + 18, wide ? 0x0022 : 0x0102);

    const std::size_t optional = coff + 20;
    put16(image, optional, wide ? 0x20B : 0x10B);
    const std::size_t count_at = optional + (wide ? 108 : 92);
    put32(image, count_at, 16);
    if (shape.manifest) {
        put32(image, count_at + 4 + 2 * 8, section_address);
        put32(image, count_at + 4 + 2 * 8 + 4, static_cast<std::uint32_t>(resources.size()));
    }

    const std::size_t section = optional + optional_size;
    image.replace(section, 5, ".rsrc");
    put32(image, section + 8, static_cast<std::uint32_t>(resources.size()));
    put32(image, section + 12, section_address);
    put32(image, section + 16, raw_size);
    put32(image, section + 20, section_file_offset);
    image.replace(section_file_offset, resources.size(), resources);
    return image;
}

std::string manifest_with_level(std::string_view level) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
           "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\r\n"
           "    <security><requestedPrivileges>\r\n"
           "      <requestedExecutionLevel level=\"" +
           std::string(level) +
           "\" uiAccess=\"false\"/>\r\n"
           "    </requestedPrivileges></security>\r\n"
           "  </trustInfo>\r\n"
           "</assembly>\r\n";
}

std::string manifest_without_level() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
           "  <dependency><dependentAssembly>\r\n"
           "    <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
           "version=\"6.0.0.0\" processorArchitecture=\"x86\" publicKeyToken=\"6595b64144ccf1df\" "
           "language=\"*\"/>\r\n"
           "  </dependentAssembly></dependency>\r\n"
           "</assembly>\r\n";
}

} // namespace test_support
