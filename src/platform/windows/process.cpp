#include "platform/windows/process.h"

#include "platform/error.h"
#include "platform/windows_common/error_text.h"
#include "platform/windows_common/loader_failure.h"
#include "platform/windows_common/wide_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <windows.h>

namespace platform::windows {

using windows_common::to_wide;

namespace {

std::string file_name_of(std::string_view program) {
    const std::size_t slash = program.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

// The full path of a file name, as CreateProcessW would complete it; the name as it is when it
// has none.
std::wstring full_path(const std::wstring& name) {
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return name;
    std::wstring path(size, L'\0');
    path.resize(::GetFullPathNameW(name.c_str(), size, path.data(), nullptr));
    return path;
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows' own text of an error, in the user's language, with the program in place of its "%1",
// then `number` in words: the error's number, or the exit status that said it.
std::string system_message(DWORD error, const std::string& program, const std::string& number) {
    std::string text = windows_common::error_text(error);
    if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
        text.replace(insert, 2, program);
    return text + number;
}

Error start_failed(std::string_view program, DWORD error, const std::string& number) {
    const std::string name = file_name_of(program);
    return Error(ErrorNumber::ProcessStartFailed,
                 name + " を起動できませんでした。" + system_message(error, name, number));
}

// A file opened to be read, closed with the object.
class ReadHandle {
public:
    explicit ReadHandle(const std::wstring& path)
        : m_handle(::CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ReadHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    // A file on a disk: never a device (NUL, CON, a pipe), whose reads could block.
    bool is_file() const {
        return m_handle != INVALID_HANDLE_VALUE && ::GetFileType(m_handle) == FILE_TYPE_DISK;
    }

    // Up to `length` bytes from `offset`; fewer at the end of the file or on a failure.
    std::string read(std::uint64_t offset, std::size_t length) const {
        std::string bytes(length, '\0');
        std::size_t done = 0;
        while (done < length) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset + done);
            at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
            DWORD count = 0;
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 24));
            if (!::ReadFile(m_handle, bytes.data() + done, wanted, &count, &at) || count == 0)
                break;
            done += count;
        }
        bytes.resize(done);
        return bytes;
    }

private:
    HANDLE m_handle;
};

} // namespace

ProgramFile program_file(std::string_view program) {
    const std::wstring path = full_path(to_wide(program));
    ProgramFile file;
    const ReadHandle image(path);
    if (image.is_file())
        file.image = read_program_image(
            [&](std::uint64_t offset, std::size_t length) { return image.read(offset, length); });
    const ReadHandle manifest(path + L".manifest");
    if (manifest.is_file()) {
        std::string bytes = manifest.read(0, max_manifest_bytes + 1);
        if (bytes.size() <= max_manifest_bytes)
            file.manifest_beside = std::move(bytes);
    }
    return file;
}

void start_program(std::string_view program, std::string_view command_line) {
    const std::wstring application = full_path(to_wide(program));
    std::wstring line = to_wide(command_line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        const DWORD error = ::GetLastError();
        // A folder of the program's name is no program either.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || is_folder(application))
            throw file_not_found();
        throw start_failed(program, error, "（エラー番号 " + std::to_string(error) + "）");
    }
    ::CloseHandle(process.hThread);
    const std::optional<windows_common::LoaderFailure> failure =
        windows_common::watch_for_loader_failure(process.hProcess);
    ::CloseHandle(process.hProcess);
    if (failure)
        throw start_failed(program, failure->error,
                           "（終了コード " + windows_common::status_text(failure->status) + "）");
}

} // namespace platform::windows
