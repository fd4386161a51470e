#pragma once

#include "platform/windows_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What Windows decides by whether it virtualizes a program's file writes, and where it puts
// them. Under User Account Control, Windows virtualizes a legacy program of a user who is not
// elevated: the program's writes to a protected folder (the Windows directory) that the real file
// refuses go to a copy of the file in the user's VirtualStore, made from the real file's bytes at
// the first such write, and from then on the program's reads of the file see that copy. Pure
// rules over facts the host gathers: tested alike on every build.
namespace platform {

// The facts about this user and this machine.
struct VirtualizationFacts {
    // GetTokenInformation(TokenVirtualizationAllowed) of the user's token: an elevated token
    // does not allow it, nor does Wine's.
    bool token_allows = false;
    // The values EnableLUA (User Account Control) and EnableVirtualization of
    // HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System; a missing value counts as
    // on, as for Windows.
    std::optional<std::uint32_t> enable_lua;
    std::optional<std::uint32_t> enable_virtualization;
};

// Whether Windows virtualizes any of this user's programs.
bool virtualizes_programs_of(const VirtualizationFacts& facts);

// Whether Windows virtualizes a process of `image` for a user whose programs it virtualizes:
// a 32-bit image whose manifest names no execution level. The manifest is the image's own, else
// `external_manifest` (the file PROGRAM.EXE.manifest beside it), else none.
bool virtualizes_program(const ProgramImage& image, const std::optional<std::string>& external_manifest);

// The folder of the user's VirtualStore (`local_app_data`\VirtualStore) that holds Windows'
// copies of the files of the Windows path `folder`: its path below the drive's root, under the
// VirtualStore ("C:\Windows" gives "...\VirtualStore\Windows"). std::nullopt when either is no
// drive path.
std::optional<std::string> virtual_store_folder(std::string_view local_app_data, std::string_view folder);

} // namespace platform
