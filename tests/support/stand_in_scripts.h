#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The Linux tests' stand-ins for the programs the host starts (the terminal, wine, the
// starter): small shell scripts and files, written where a test's prefix or PATH looks for them.
namespace test_support {

// A stand-in's modes: the host runs an executable one itself and hands one that is not to wine.
constexpr std::filesystem::perms executable =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;
constexpr std::filesystem::perms not_executable =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// A file with exactly `bytes` and the permissions `mode`, its folders made as needed.
void write_program(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode);

// A shell script that appends to `record`, each time it runs, a line "argument A" for each of its
// arguments and then a line "WINEPREFIX P" with the WINEPREFIX it was started with.
std::string recording_script(const std::filesystem::path& record);

} // namespace test_support
