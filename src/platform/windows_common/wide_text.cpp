/*
 * Converts text in both directions with two calls each, one to measure and one to fill a string of
 * exactly that size.
 */
#include "platform/windows_common/wide_text.h"

#include <climits>
#include <stdexcept>

#include <windows.h>

namespace platform::windows_common {
namespace {

// The Windows calls take an int, so a longer text throws here instead of wrapping to a wrong or
// negative size.
int length_of(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("text too long for a Windows call");
    return static_cast<int>(size);
}

} // namespace

std::wstring to_wide(std::string_view utf8) {
    // The call treats a size of 0 as an error, so empty text is answered here.
    if (utf8.empty())
        return {};
    const int size = length_of(utf8.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = length_of(wide.size());
    const int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
    return utf8;
}

} // namespace platform::windows_common
