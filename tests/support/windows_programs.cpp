#include "support/windows_programs.h"

#include <string>

#include <windows.h>

namespace test_support {

bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

namespace {

std::filesystem::path beside_this_program(const wchar_t* name) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return std::filesystem::path(self).parent_path() / name;
}

} // namespace

std::filesystem::path stand_in_terminal() {
    return beside_this_program(L"racefeed_stand_in.exe");
}

std::filesystem::path stand_in_terminal_missing_dll() {
    return beside_this_program(L"racefeed_stand_in_missing_dll.exe");
}

} // namespace test_support
