#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// Writes into `windows_directory` the terminal's profile, naming `download_folder` (a Windows
// path), and a RACEFEED.INI that keeps its state (SAVE AUTO=YES) with sample reservations:
// personnel lines, latest and previous issues and a date range.
void write_sample_profiles(const std::filesystem::path& windows_directory, std::string_view download_folder);

} // namespace test_support
