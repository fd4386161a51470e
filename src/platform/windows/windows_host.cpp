#include "platform/windows/windows_host.h"

#include "platform/error.h"
#include "platform/text.h"
#include "platform/windows/process.h"
#include "platform/windows/user_virtualization.h"
#include "platform/windows_common/wide_text.h"
#include "platform/windows_path.h"

#include <utility>

#include <windows.h>

namespace platform::windows {
namespace {

// Looking at a drive with no disk must not bring up the system's "insert a disk" box.
class QuietDriveErrors {
public:
    QuietDriveErrors() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_old); }
    ~QuietDriveErrors() { ::SetThreadErrorMode(m_old, nullptr); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    DWORD m_old = 0;
};

class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle() {
        if (valid())
            ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

std::wstring root_of(char letter) {
    return {static_cast<wchar_t>(ascii_upper(letter)), L':', L'\\'};
}

bool is_drive(char letter) {
    return letter >= 'a' && letter <= 'z' && (::GetLogicalDrives() & (1u << (letter - 'a'))) != 0;
}

Drive make_drive(char letter) {
    const QuietDriveErrors quiet;
    const std::wstring root = root_of(letter);
    const UINT type = ::GetDriveTypeW(root.c_str());
    const bool ready = type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR &&
                       ::GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string label;
    wchar_t name[MAX_PATH + 1] = {};
    if (ready &&
        ::GetVolumeInformationW(root.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        label = windows_common::to_utf8(name);
    return {letter, ready, type == DRIVE_REMOVABLE, std::move(label)};
}

// A name FindFirstFileExW would take as a pattern rather than as itself.
bool has_wildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

std::optional<std::wstring> full_path_of(std::wstring_view text) {
    const std::wstring path(text);
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::nullopt;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return std::nullopt;
    full.resize(length);
    return full;
}

std::wstring current_directory() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

std::wstring windows_directory_of_system() {
    const UINT size = ::GetWindowsDirectoryW(nullptr, 0);
    std::wstring folder(size, L'\0');
    const UINT length = ::GetWindowsDirectoryW(folder.data(), size);
    folder.resize(length < size ? length : 0);
    return folder;
}

// The variable in which Windows keeps a drive's current folder while another drive is current.
std::wstring current_folder_variable(char letter) {
    return {L'=', static_cast<wchar_t>(ascii_upper(letter)), L':'};
}

} // namespace

WindowsHost::WindowsHost() : m_windows_directory(windows_directory_of_system()) {}

WindowsHost::WindowsHost(std::filesystem::path windows_directory)
    : m_windows_directory(std::move(windows_directory)) {}

WindowsHost::WindowsHost(std::filesystem::path windows_directory, Virtualization virtualization)
    : m_windows_directory(std::move(windows_directory)), m_virtualization(std::move(virtualization)) {}

std::filesystem::path WindowsHost::windows_directory() const {
    return m_windows_directory;
}

std::optional<std::filesystem::path> WindowsHost::virtual_store() const {
    const VirtualizationFacts facts =
        m_virtualization ? m_virtualization->facts : windows::system_virtualization_facts();
    if (!virtualizes_programs_of(facts))
        return std::nullopt;
    const std::optional<std::string> local =
        m_virtualization ? m_virtualization->local_app_data : windows::local_app_data();
    if (!local)
        return std::nullopt;
    const std::optional<std::string> folder =
        virtual_store_folder(*local, windows_common::to_utf8(m_windows_directory.native()));
    if (!folder)
        return std::nullopt;
    return std::filesystem::path(windows_common::to_wide(*folder));
}

bool WindowsHost::virtualizes(std::string_view program) const {
    if (!virtual_store())
        return false;
    const windows::ProgramFile file = windows::program_file(program);
    return virtualizes_program(file.image, file.manifest_beside);
}

std::vector<Drive> WindowsHost::drives() const {
    std::vector<Drive> drives;
    const DWORD letters = ::GetLogicalDrives();
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (letters & (1u << (letter - 'a')))
            drives.push_back(make_drive(letter));
    return drives;
}

std::optional<Drive> WindowsHost::drive(char letter) const {
    letter = ascii_lower(letter);
    if (!is_drive(letter))
        return std::nullopt;
    return make_drive(letter);
}

std::optional<std::string> WindowsHost::existing_folder(std::string_view windows_path) const {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        return std::nullopt;
    const QuietDriveErrors quiet;
    std::wstring folder = root_of(path->letter);
    const DWORD root = ::GetFileAttributesW(folder.c_str());
    if (root == INVALID_FILE_ATTRIBUTES || !(root & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Each folder as the disk spells it, one step at a time.
    DrivePath on_disk{path->letter, {}};
    for (const std::string& component : path->components) {
        if (has_wildcard(component))
            return std::nullopt;
        if (folder.back() != L'\\')
            folder += L'\\';
        const std::wstring candidate = folder + windows_common::to_wide(component);
        WIN32_FIND_DATAW found{};
        const FindHandle search(::FindFirstFileExW(candidate.c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, 0));
        if (!search.valid() || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::nullopt;
        folder += found.cFileName;
        on_disk.components.push_back(windows_common::to_utf8(found.cFileName));
    }
    return on_disk.text();
}

std::vector<std::string> WindowsHost::subfolders(std::string_view windows_path) const {
    std::vector<std::string> names;
    const std::optional<std::string> folder = normalised_windows_path(windows_path);
    if (!folder)
        return names;
    std::wstring pattern = windows_common::to_wide(*folder);
    if (pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    const QuietDriveErrors quiet;
    WIN32_FIND_DATAW found{};
    const FindHandle search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                               FindExSearchLimitToDirectories, nullptr,
                                               FIND_FIRST_EX_LARGE_FETCH));
    if (!search.valid())
        return names;
    do {
        const std::wstring_view name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && name != L"." && name != L"..")
            names.push_back(windows_common::to_utf8(name));
    } while (::FindNextFileW(search.get(), &found));
    return names;
}

std::string WindowsHost::current_folder(char letter) const {
    letter = ascii_lower(letter);
    const std::wstring drive{static_cast<wchar_t>(ascii_upper(letter)), L':'};
    if (const std::optional<std::wstring> full = full_path_of(drive))
        if (const std::optional<std::string> folder = normalised_windows_path(windows_common::to_utf8(*full)))
            return *folder;
    return DrivePath{letter, {}}.text();
}

char WindowsHost::current_drive() const {
    const std::wstring folder = current_directory();
    if (folder.size() >= 2 && folder[1] == L':' && folder[0] < 0x80 &&
        is_ascii_letter(static_cast<char>(folder[0])))
        return ascii_lower(static_cast<char>(folder[0]));
    return 'c';
}

void WindowsHost::set_current_folder(std::string_view windows_path) {
    const std::optional<DrivePath> path = parse_drive_path(windows_path);
    if (!path)
        throw path_not_found();
    const std::optional<Drive> found = drive(path->letter);
    if (!found || !found->ready)
        throw device_unavailable();
    if (!existing_folder(windows_path))
        throw path_not_found();
    const char leaving = current_drive();
    const std::wstring left = current_directory();
    const std::wstring folder = windows_common::to_wide(path->text());
    if (!::SetCurrentDirectoryW(folder.c_str()))
        throw path_not_found();
    if (leaving != path->letter && !left.empty())
        ::SetEnvironmentVariableW(current_folder_variable(leaving).c_str(), left.c_str());
    ::SetEnvironmentVariableW(current_folder_variable(path->letter).c_str(), folder.c_str());
}

void WindowsHost::start_program(std::string_view program, std::string_view command_line) const {
    windows::start_program(program, command_line);
}

} // namespace platform::windows
