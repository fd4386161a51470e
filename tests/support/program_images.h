#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// A small program image as a linker lays it out, for the tests of what Windows makes of a
// terminal's file: a 32-bit (PE32) or 64-bit (PE32+) image with one section, which holds the
// resource table and, where asked, one manifest resource. Not a program that runs.
struct ProgramImageSpec {
    enum class Bits { Bits32, Bits64 };
    Bits bits = Bits::Bits32;
    std::optional<std::string> manifest;
    std::uint32_t manifest_id = 1; // the process's manifest; 2 is a DLL's
};
std::string program_image(const ProgramImageSpec& shape);

// Manifests: with an execution level (as every program made for Windows since Vista has), and
// without one (common controls only, as a program of before).
std::string manifest_with_level(std::string_view level = "asInvoker");
std::string manifest_without_level();

} // namespace test_support
