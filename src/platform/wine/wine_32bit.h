#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::wine {

// Whether a 32-bit x86 Windows program can run through a wine program in a prefix, told from
// their files before anything is started, so that a user who lacks Wine's 32-bit side learns
// what to add instead of watching a start that silently dies. Two things are looked at:
// - the Wine: its library folders beside the wine program (<above>/lib*/wine and
//   <above>/lib*/<multiarch>/wine, for the folder above the program's and the one above that)
//   must hold the 32-bit i386-windows/ntdll.dll; a Wine whose folders are not found there is
//   laid out in a way not known here and is not judged;
// - the prefix: a 64-bit one (system.reg's "#arch=win64") needs its 32-bit system folder,
//   drive_c/windows/syswow64 with kernel32.dll, which Wine makes only when its 32-bit side is
//   there as the prefix is made. A prefix not made yet is made by the first start.
// Returns why the program cannot run, in words for the user with what to do; std::nullopt when
// nothing shows that it cannot.
std::optional<std::string> why_32bit_cannot_run(std::string_view program, const std::filesystem::path& wine,
                                                const std::filesystem::path& prefix);

} // namespace platform::wine
