#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// A file's bytes, exactly; throws when it cannot be read or written.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

// A profile saved as UTF-16LE: the mark FF FE, then the text's units, low byte first.
std::string utf16le_file(std::u16string_view text);

// What tells one file from another on its volume (the inode, the file index): a file rewritten in
// place keeps it, a new file in its place has another.
std::uint64_t file_identity(const std::filesystem::path& path);

} // namespace test_support
