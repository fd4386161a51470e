#include "support/windows_programs.h"

#include <string>

#include <windows.h>

namespace test_support {

bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::filesystem::path stand_in_terminal() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / L"racefeed_stand_in.exe";
}

} // namespace test_support
