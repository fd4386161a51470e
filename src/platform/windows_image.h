#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What Windows makes of a program file when it starts it, as far as the virtualization of the
// program's file writes goes: whether it is a 32-bit or a 64-bit image, and the manifest the
// process starts with (the resource of type RT_MANIFEST and identifier 1). Read from the file's
// bytes alone, never loaded: every read is bounded and every offset checked, whatever the bytes
// hold. It says nothing of whether the image would load or run.
struct ProgramImage {
    enum class Kind {
        None,   // no image Windows starts: no such file, too short, another format
        Bits32, // PE32
        Bits64, // PE32+
    };
    Kind kind = Kind::None;
    // The manifest's bytes as stored; std::nullopt when the image carries none (or one larger
    // than max_manifest_bytes, which no program has).
    std::optional<std::string> manifest;
};

// Far above any real manifest, which holds a few kilobytes.
inline constexpr std::size_t max_manifest_bytes = 1u << 20;

// Reads up to `length` bytes of the file from `offset`: fewer at its end, none past it or when
// it cannot be read.
using ImageBytes = std::function<std::string(std::uint64_t offset, std::size_t length)>;

ProgramImage read_program_image(const ImageBytes& read);
// The same over bytes in memory.
ProgramImage read_program_image(std::string_view bytes);

// Whether a manifest's text names an execution level (a requestedExecutionLevel element, which
// comments do not hold): a program whose manifest does is never virtualized. UTF-8, or UTF-16
// with its byte order mark.
bool names_execution_level(std::string_view manifest);

} // namespace platform
