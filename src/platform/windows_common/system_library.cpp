#include "platform/windows_common/system_library.h"

#include <string>

namespace platform::windows_common {

namespace {

// Looked up, not imported: Windows 7 SP1 has it, and the LOAD_LIBRARY_SEARCH_* flags of
// LoadLibraryExW, only with update KB2533623, and a program importing it would not load there.
using SetDefaultDllDirectoriesCall = BOOL WINAPI(DWORD);

SetDefaultDllDirectoriesCall* set_default_dll_directories() {
    static SetDefaultDllDirectoriesCall* const found =
        reinterpret_cast<SetDefaultDllDirectoriesCall*>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    return found;
}

std::wstring system_folder() {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

HMODULE load_system_library(const wchar_t* library) {
    if (set_default_dll_directories())
        return LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without the flags: by its full path, and what it imports looked for beside it first
    // rather than beside the program.
    const std::wstring folder = system_folder();
    if (folder.empty())
        return nullptr;
    return LoadLibraryExW((folder + L'\\' + library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

void search_system_folder_only() {
    SetDefaultDllDirectoriesCall* const restrict_search = set_default_dll_directories();
    if (!restrict_search || !restrict_search(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW(L"");
}

FARPROC find_system_function(const wchar_t* library, const char* name) {
    const HMODULE loaded = load_system_library(library);
    return loaded ? GetProcAddress(loaded, name) : nullptr;
}

} // namespace platform::windows_common

// The image's load configuration. Its DependentLoadFlags (the field this toolchain's header
// still calls Reserved1) makes Windows 10 1607 and later look for the libraries it loads on the
// program's behalf, at start and after (uxtheme through the common controls), in the system
// folder only. Its size is that of the structure Windows 7 knows. This toolchain's linker does
// not point the image's load configuration entry at it: each program's build does
// (cmake/point_load_config.py). Here, beside the call every program makes first, it is in every
// program.
extern "C" {
extern const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used;
alignas(8) const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used = {
    .Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY),
    .Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32,
};
}
