#include "platform/windows/standard_stream.h"

#include "platform/windows_common/error_text.h"
#include "platform/windows_common/wide_text.h"

#include <windows.h>

namespace platform::windows {

using windows_common::to_wide;

namespace {

// Lines of a Windows text file end in CR LF; the program's text ends them in LF.
std::string with_crlf(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    return lines;
}

// Redirected text is in the console's output code page, as the system's own commands write it
// and PowerShell reads it (932 on a Japanese system, 65001 after `chcp 65001`); without a
// console it stays UTF-8, as on Linux. A character the code page lacks becomes "?".
std::string redirected_bytes(const std::string& utf8) {
    const std::string text = with_crlf(utf8);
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

// The error number of a write that failed; a write that wrote nothing without saying why is a
// write fault.
unsigned long failed_write() {
    const DWORD error = ::GetLastError();
    return error != NO_ERROR ? error : ERROR_WRITE_FAULT;
}

} // namespace

StandardStream::StandardStream(Handle handle)
    : m_buffer(::GetStdHandle(handle == Handle::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {}

StandardStream::~StandardStream() {
    m_stream.flush();
}

std::optional<std::string> StandardStream::finish() {
    m_stream.flush();
    if (m_buffer.failure() == 0)
        return std::nullopt;
    const std::string text = windows_common::error_text(m_buffer.failure());
    return text.empty() ? "error " + std::to_string(m_buffer.failure()) : text;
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
    return m_failure == 0 ? character : traits_type::eof();
}

std::streamsize StandardStream::Buffer::xsputn(const char* text, std::streamsize count) {
    m_pending.append(text, static_cast<std::size_t>(count));
    write_lines();
    return m_failure == 0 ? count : 0;
}

int StandardStream::Buffer::sync() {
    const bool written = write(m_pending);
    m_pending.clear();
    return written ? 0 : -1;
}

void StandardStream::Buffer::write_lines() {
    // A character is never cut in two: only whole lines go out before a flush.
    const std::size_t end = m_pending.rfind('\n');
    if (end == std::string::npos)
        return;
    write(m_pending.substr(0, end + 1));
    m_pending.erase(0, end + 1);
}

bool StandardStream::Buffer::write(const std::string& text) {
    // After a failure nothing more goes out: what follows would have a gap before it.
    if (m_failure != 0)
        return false;
    if (text.empty() || m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return true;
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(m_handle, &mode)) {
        const std::wstring wide = to_wide(text);
        if (!::WriteConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
            m_failure = failed_write();
        return m_failure == 0;
    }
    const std::string bytes = redirected_bytes(text);
    for (std::size_t done = 0; done < bytes.size(); done += written) {
        if (!::WriteFile(m_handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                         nullptr) ||
            written == 0) {
            m_failure = failed_write();
            return false;
        }
    }
    return true;
}

} // namespace platform::windows
