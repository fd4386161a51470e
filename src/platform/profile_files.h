#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The file side of the profile store, one implementation per host: finding a bare file name in
// the Windows directory, reading a whole file, and replacing it crash-safely. The store itself
// (profile_file.cpp) only converts names and values and applies the profile format.
namespace platform::profile_files {

// The file a bare name means in `folder`: an existing file whose name differs only in ASCII
// case is the same file, as on Windows; otherwise the name as given.
std::filesystem::path find(const std::filesystem::path& folder, std::string_view name);

// The file's bytes; "" when there is no such file; std::nullopt when it exists but cannot be read.
std::optional<std::string> read(const std::filesystem::path& folder, std::string_view name);

// The new bytes from the old ones ("" when there is no file yet); std::nullopt refuses the write.
using Change = std::function<std::optional<std::string>(std::string_view old_bytes)>;

// Applies `change` to the file and replaces it so that a reader or a crash sees the old file or
// the new one, never a mix. false when refused, when the file cannot be read or written, or the
// folder is missing or read-only; the old file is then untouched and nothing is left behind.
// New bytes equal to the old leave the file untouched (true).
bool update(const std::filesystem::path& folder, std::string_view name, const Change& change);

} // namespace platform::profile_files
