#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// What the headers of a Windows program (a PE image) say about the machine it needs: read from
// the file's first bytes by a small parser that checks every offset against what it was given,
// so that any file, however broken, gives an answer or std::nullopt and nothing else. It reads
// no section, resource or import: only the DOS stub's pointer, the PE signature, the file
// header and the start of the optional header.
struct PeImage {
    // The file header's machine (IMAGE_FILE_MACHINE_I386, _AMD64, ...).
    enum class Machine : std::uint16_t { I386 = 0x014C, Amd64 = 0x8664, Arm64 = 0xAA64 };

    std::uint16_t machine = 0;
    // PE32+ (a 64-bit program) rather than PE32.
    bool pe32_plus = false;
    std::uint16_t subsystem = 0;

    bool is(Machine m) const { return machine == static_cast<std::uint16_t>(m); }
    // A program for 32-bit x86 Windows, which a 64-bit Windows runs through WOW64.
    bool is_32bit_x86() const { return is(Machine::I386) && !pe32_plus; }
};

// How many of a file's first bytes read_pe_file looks at: headers further in are not read.
inline constexpr std::size_t pe_header_bytes = 64 * 1024;

// The headers of the image whose file starts with `bytes`; std::nullopt when they are no PE
// image's (no "MZ", no "PE\0\0" where the stub points, an optional header that is cut short or
// of an unknown kind).
std::optional<PeImage> read_pe_headers(std::string_view bytes);

// The same for a file of this machine, of which at most pe_header_bytes are read; std::nullopt
// also when it cannot be read.
std::optional<PeImage> read_pe_file(const std::filesystem::path& path);

} // namespace platform
