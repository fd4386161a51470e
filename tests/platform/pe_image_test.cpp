#include "platform/pe_image.h"
#include "support/files.h"
#include "support/temp_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::PeImage;
using test_support::pe_program_headers;

constexpr std::uint16_t i386 = 0x014C;
constexpr std::uint16_t amd64 = 0x8664;

// The headers that are read, and every way a file can fall short of them.
TEST(PeImage, ReadsTheMachineFromTheHeadersAndNothingFromBrokenOnes) {
    const std::string pe32 = pe_program_headers(i386, false);
    const std::string pe32_plus = pe_program_headers(amd64, true);
    std::string far_pointer = pe32;
    far_pointer.replace(0x3C, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string unknown_magic = pe32;
    unknown_magic[0x80 + 24] = 0x07;
    std::string short_optional_header = pe32;
    short_optional_header[0x80 + 20] = 8;
    short_optional_header[0x80 + 21] = 0;
    std::string ne_program = pe32;
    ne_program.replace(0x80, 4, "NE\1\0");

    struct Case {
        const char* name;
        std::string bytes;
        std::optional<bool> is_32bit_x86; // std::nullopt: no image
    };
    const Case cases[] = {
        {"PE32 for i386", pe32, true},
        {"PE32+ for amd64", pe32_plus, false},
        {"PE32+ claiming i386", pe_program_headers(i386, true), false},
        {"empty", "", std::nullopt},
        {"MZ and no more", "MZ\x90", std::nullopt},
        {"no MZ", "ZM" + pe32.substr(2), std::nullopt},
        {"a 16-bit program", ne_program, std::nullopt},
        {"a stub pointing past the end", far_pointer, std::nullopt},
        {"headers cut before the subsystem", pe32.substr(0, 0x80 + 24 + 69), std::nullopt},
        {"headers cut in the file header", pe32.substr(0, 0x80 + 10), std::nullopt},
        {"an optional header of no known kind", unknown_magic, std::nullopt},
        {"an optional header too short for a subsystem", short_optional_header, std::nullopt},
        {"a script", "#!/bin/sh\nexit 0\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PeImage> image = platform::read_pe_headers(c.bytes);
        ASSERT_EQ(image.has_value(), c.is_32bit_x86.has_value());
        if (image) {
            EXPECT_EQ(image->is_32bit_x86(), *c.is_32bit_x86);
            EXPECT_EQ(image->subsystem, 2);
        }
    }
}

TEST(PeImage, ReadsAFileAndAMissingOneIsNoImage) {
    const test_support::TempSystem system;
    // Code after the headers is no business of the reader.
    system.write_windows_file("PROGRAM.EXE", pe_program_headers(amd64, true) + std::string(200000, '\x90'));
    const std::optional<PeImage> image = platform::read_pe_file(system.windows_directory() / "PROGRAM.EXE");
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->is(PeImage::Machine::Amd64));
    EXPECT_FALSE(platform::read_pe_file(system.windows_directory() / "MISSING.EXE"));
    EXPECT_FALSE(platform::read_pe_file(system.windows_directory()));
}

} // namespace
