/*
 * Fetches the system's message for an error number into a fixed buffer, converts it to UTF-8 and
 * trims its end.
 */
#include "platform/windows_common/error_text.h"

#include "platform/windows_common/wide_text.h"

#include <string_view>

#include <windows.h>

namespace platform::windows_common {

std::string error_text(unsigned long error) {
    wchar_t buffer[1024] = {};
    // No arguments are passed for inserts, so they must be ignored. On failure the length is 0 and
    // the text comes out empty.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          error, 0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
    std::string text = to_utf8(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace platform::windows_common
