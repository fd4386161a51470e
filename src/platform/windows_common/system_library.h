#pragma once

#include <windows.h>

namespace platform::windows_common {

// Windows' own libraries, for programs a user may start from a folder of downloads, where a
// hostile page may have left a DLL named like one of them: such a DLL is never loaded. The
// programs import at start only what Windows protects (its known DLLs, the common controls
// through the manifest); every other library is loaded through system_function, from the
// system folder alone. The load configuration asks the same of what Windows loads for them.

// Every library loaded by name from now on, by the program or by Windows on its behalf, is
// looked for in the system folder only. Each program calls it first thing. Windows 7 SP1 can
// do this only with update KB2533623; without it the current folder at least is left out.
void search_system_folder_only();

// The function `name` of the system library `library` (a file name: L"oleacc.dll"), which is
// loaded from the system folder the first time and stays loaded; nullptr where this Windows
// has no such library or function, so that a caller can fall back on what older ones have.
FARPROC find_system_function(const wchar_t* library, const char* name);

// The same, typed: system_function<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject").
template <class Function> Function* system_function(const wchar_t* library, const char* name) {
    // Through the generic function pointer, which converts to any other without a warning.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(find_system_function(library, name)));
}

} // namespace platform::windows_common
