#pragma once

#include "platform/profile_store/file_result.h"

#include <filesystem>

namespace platform::wine {

// Why a file call failed, told as the Windows side tells it: the Windows error number the
// program tells apart and the system's text of the reason, in the program's language (Japanese),
// with the errno it came from. It makes no file call itself.

// The failure errno `error` (EACCES, ENOSPC, ...) at `where`.
FileResult file_error(int error, const std::filesystem::path& where);
// A failure the file side finds itself, with no errno (a file too large, one that kept changing),
// in the words Windows has for `number`.
FileResult file_error(ErrorNumber number, const std::filesystem::path& where);

} // namespace platform::wine
