#include "platform/windows/user_virtualization.h"

#include "platform/windows_common/wide_text.h"

#include <windows.h>

namespace platform::windows {
namespace {

// A value of the policy User Account Control keeps its settings in; std::nullopt when missing.
// The policy is the 64-bit registry's also for the 32-bit build on 64-bit Windows.
std::optional<std::uint32_t> policy_value(const wchar_t* name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                        0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status =
        ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

bool token_allows_virtualization() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD allowed = 0;
    DWORD size = 0;
    const bool answered =
        ::GetTokenInformation(token, TokenVirtualizationAllowed, &allowed, sizeof allowed, &size) != 0;
    ::CloseHandle(token);
    return answered && allowed != 0;
}

} // namespace

VirtualizationFacts system_virtualization_facts() {
    // The programs this one starts run with its token: an elevated program starts elevated ones.
    VirtualizationFacts facts{token_allows_virtualization(), {}, {}};
    // The policy matters only where the token allows it (never under Wine): the start waits for
    // no registry then.
    if (facts.token_allows) {
        facts.enable_lua = policy_value(L"EnableLUA");
        facts.enable_virtualization = policy_value(L"EnableVirtualization");
    }
    return facts;
}

std::optional<std::string> local_app_data() {
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size));
    if (value.empty())
        return std::nullopt;
    return windows_common::to_utf8(value);
}

} // namespace platform::windows
