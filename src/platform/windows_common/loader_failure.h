#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace platform::windows_common {

// A program that Windows cannot load (a DLL missing, a bad image, a DLL whose initialisation
// failed) ends at once with the loader's status as its exit code; where no dialog says so (under
// Wine, or with critical errors kept quiet) its start would pass for a success. This watches a
// just-started program for as long as it takes to tell, and names the status and the Windows
// error of the same meaning, whose text says it in Windows' words. It never waits for a program
// that runs: a window program is running once it waits for input, any other once a second has
// passed. Header-only, as racefeed-start.exe is built from one source.
struct LoaderFailure {
    DWORD status; // the exit code, an NTSTATUS
    DWORD error;  // the Windows error that says the same
};

// Watched at most this long.
inline constexpr DWORD loader_patience_ms = 1000;

// The loader's statuses, each with the error Windows gives it.
inline std::optional<LoaderFailure> loader_failure_of(DWORD exit_code) {
    constexpr LoaderFailure failures[] = {
        {0xC0000135, ERROR_MOD_NOT_FOUND},   // STATUS_DLL_NOT_FOUND
        {0xC0000139, ERROR_PROC_NOT_FOUND},  // STATUS_ENTRYPOINT_NOT_FOUND
        {0xC0000138, ERROR_INVALID_ORDINAL}, // STATUS_ORDINAL_NOT_FOUND
        {0xC000007B, ERROR_BAD_EXE_FORMAT},  // STATUS_INVALID_IMAGE_FORMAT
        {0xC000012F, ERROR_BAD_EXE_FORMAT},  // STATUS_INVALID_IMAGE_NOT_MZ
        {0xC0000130, ERROR_BAD_EXE_FORMAT},  // STATUS_INVALID_IMAGE_PROTECT
        {0xC0000131, ERROR_BAD_EXE_FORMAT},  // STATUS_INVALID_IMAGE_WIN_16
        {0xC0000142, ERROR_DLL_INIT_FAILED}, // STATUS_DLL_INIT_FAILED
    };
    for (const LoaderFailure& failure : failures) {
        if (failure.status == exit_code)
            return failure;
    }
    return std::nullopt;
}

// std::nullopt while the program runs, and for one that ended of itself (with any other code).
inline std::optional<LoaderFailure> watch_for_loader_failure(HANDLE process) {
    const ULONGLONG start = GetTickCount64();
    const bool idle = WaitForInputIdle(process, loader_patience_ms) == 0;
    const ULONGLONG spent = GetTickCount64() - start;
    const DWORD rest =
        idle || spent >= loader_patience_ms ? 0 : static_cast<DWORD>(loader_patience_ms - spent);
    DWORD exit_code = 0;
    if (WaitForSingleObject(process, rest) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &exit_code))
        return std::nullopt;
    return loader_failure_of(exit_code);
}

// "0xC0000135": how a status is written where the user reads it.
inline std::string status_text(DWORD status) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += digits[(status >> shift) & 0xF];
    return text;
}

} // namespace platform::windows_common
