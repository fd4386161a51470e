#include "platform/windows/standard_stream.h"

#include "platform/windows_common/wide_text.h"

#include <windows.h>

namespace platform::windows {

using windows_common::to_wide;

namespace {

// Redirected text is in the console's output code page, as the system's own commands write it
// and PowerShell reads it (932 on a Japanese system, 65001 after `chcp 65001`); without a
// console it stays UTF-8, as on Linux. A character the code page lacks becomes "?".
std::string redirected_bytes(const std::string& text) {
    const UINT code_page = ::GetConsoleOutputCP();
    if (code_page == 0 || code_page == CP_UTF8)
        return text;
    const std::wstring wide = to_wide(text);
    const int size = ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                          nullptr, nullptr);
    return bytes;
}

} // namespace

StandardStream::StandardStream(Handle handle)
    : m_buffer(::GetStdHandle(handle == Handle::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {}

StandardStream::~StandardStream() {
    m_stream.flush();
}

bool StandardStream::connected() const {
    const HANDLE handle = m_buffer.handle();
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    // A handle of no known type is still good when the call itself did not fail.
    ::SetLastError(NO_ERROR);
    return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

StandardStream::Buffer::int_type StandardStream::Buffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    m_pending += traits_type::to_char_type(character);
    if (character == '\n')
        write_lines();
    return character;
}

std::streamsize StandardStream::Buffer::xsputn(const char* text, std::streamsize count) {
    m_pending.append(text, static_cast<std::size_t>(count));
    write_lines();
    return count;
}

int StandardStream::Buffer::sync() {
    write(m_pending);
    m_pending.clear();
    return 0;
}

void StandardStream::Buffer::write_lines() {
    // A character is never cut in two: only whole lines go out before a flush.
    const std::size_t end = m_pending.rfind('\n');
    if (end == std::string::npos)
        return;
    write(m_pending.substr(0, end + 1));
    m_pending.erase(0, end + 1);
}

void StandardStream::Buffer::write(const std::string& text) const {
    if (text.empty() || m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(m_handle, &mode)) {
        const std::wstring wide = to_wide(text);
        ::WriteConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = redirected_bytes(text);
    for (std::size_t done = 0; done < bytes.size(); done += written) {
        if (!::WriteFile(m_handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                         nullptr) ||
            written == 0)
            return;
    }
}

} // namespace platform::windows
