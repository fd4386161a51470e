#include "support/temp_system.h"

#include "platform/text.h"
#include "platform/windows/windows_host.h"
#include "platform/windows_common/wide_text.h"
#include "platform/windows_path.h"
#include "support/windows_programs.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <stdexcept>

#include <windows.h>
#include <winioctl.h>

namespace test_support {
namespace {

namespace fs = std::filesystem;
using platform::windows_common::to_wide;

// Wine's mount manager defines a drive from this description (its own control code 32, the
// one its drive settings use): a letter, a drive type and the host folder it shows, the
// strings following the structure. A type of DRIVE_NO_ROOT_DIR removes the drive.
struct MountManagerDrive {
    ULONG size;
    ULONG type;
    ULONG file_system;
    DWORD serial;
    ULONGLONG host_device;
    WCHAR letter;
    USHORT mount_point_offset;
    USHORT device_offset;
    USHORT label_offset;
};
constexpr DWORD define_drive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The host path of a Windows path, from Wine's own kernel32.
std::optional<std::string> wine_host_path(const fs::path& path) {
    using Function = char*(CDECL*)(const WCHAR*);
    const auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!function)
        return std::nullopt;
    char* name = function(path.c_str());
    if (!name)
        return std::nullopt;
    std::string result = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

void define_wine_drive(char letter, ULONG type, const std::optional<std::string>& mount_point) {
    std::string buffer(sizeof(MountManagerDrive), '\0');
    MountManagerDrive drive{};
    drive.type = type;
    drive.letter = static_cast<WCHAR>(letter);
    if (mount_point) {
        drive.mount_point_offset = static_cast<USHORT>(buffer.size());
        buffer += *mount_point;
        buffer += '\0';
    }
    drive.size = static_cast<ULONG>(buffer.size());
    std::copy_n(reinterpret_cast<const char*>(&drive), sizeof drive, buffer.begin());

    const HANDLE manager =
        ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE)
        throw std::runtime_error("no mount manager");
    DWORD returned = 0;
    const BOOL defined = ::DeviceIoControl(manager, define_drive, buffer.data(),
                                           static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(manager);
    if (!defined)
        throw std::runtime_error("the mount manager refused drive " + std::string(1, letter));
}

// Read-only files cannot be removed on Windows: take the attribute away first.
void remove_everything(const fs::path& path) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path, ignored);
}

std::optional<std::wstring> variable(const std::wstring& name) {
    const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return value;
}

std::wstring current_folder_variable(char letter) {
    return {L'=', static_cast<wchar_t>(platform::ascii_upper(letter)), L':'};
}

fs::path fresh_folder() {
    static std::atomic<unsigned> made{0};
    const fs::path folder =
        fs::temp_directory_path() /
        ("racefeed-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(made++));
    fs::create_directories(folder / "windows");
    return folder;
}

} // namespace

struct TempSystem::State {
    fs::path folder = fresh_folder();
    platform::windows::WindowsHost host{folder / "windows"};
    std::vector<char> other_drives;
    std::vector<char> added_drives;
    // The top-level entries of C: this object made, lower case: all removed at the end.
    std::set<std::string> on_drive_c;
    std::wstring old_current_folder;
    std::vector<std::pair<char, std::optional<std::wstring>>> old_variables;
};

TempSystem::TempSystem() : m_state(std::make_unique<State>()) {
    for (const platform::Drive& drive : m_state->host.drives())
        if (drive.letter != 'c')
            m_state->other_drives.push_back(drive.letter);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        m_state->old_variables.emplace_back(letter, variable(current_folder_variable(letter)));
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    m_state->old_current_folder.resize(size);
    m_state->old_current_folder.resize(::GetCurrentDirectoryW(size, m_state->old_current_folder.data()));
    for (const auto& [letter, old] : m_state->old_variables)
        ::SetEnvironmentVariableW(current_folder_variable(letter).c_str(), nullptr);
    ::SetCurrentDirectoryW(L"C:\\");
}

TempSystem::~TempSystem() {
    ::SetCurrentDirectoryW(m_state->old_current_folder.c_str());
    for (const auto& [letter, old] : m_state->old_variables)
        ::SetEnvironmentVariableW(current_folder_variable(letter).c_str(), old ? old->c_str() : nullptr);
    for (const char letter : m_state->added_drives) {
        try {
            define_wine_drive(letter, DRIVE_NO_ROOT_DIR, std::nullopt);
        } catch (const std::runtime_error&) {
            // Nothing more to do about a drive the mount manager keeps.
        }
    }
    for (const std::string& name : m_state->on_drive_c)
        remove_everything(fs::path(L"C:\\") / to_wide(name));
    remove_everything(m_state->folder);
}

platform::Host& TempSystem::host() {
    return m_state->host;
}

const platform::Host& TempSystem::host() const {
    return m_state->host;
}

fs::path TempSystem::windows_directory() const {
    return m_state->host.windows_directory();
}

fs::path TempSystem::host_path(std::string_view windows_path) const {
    const std::optional<platform::DrivePath> path = platform::parse_drive_path(windows_path);
    if (!path)
        throw std::invalid_argument("not a drive path: " + std::string(windows_path));
    if (path->letter == 'c' && !path->components.empty()) {
        // C: is the system's own: what a test makes there it must have made itself.
        std::string top = path->components.front();
        std::transform(top.begin(), top.end(), top.begin(), platform::ascii_lower);
        if (!m_state->on_drive_c.count(top)) {
            if (fs::exists(fs::path(L"C:\\") / to_wide(top)))
                throw std::logic_error("C:\\" + top + " is there already; the test would not remove it");
            m_state->on_drive_c.insert(top);
        }
    }
    return fs::path(to_wide(path->text()));
}

void TempSystem::hide(std::string_view windows_path) const {
    const fs::path path = host_path(windows_path);
    ::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_HIDDEN);
}

bool TempSystem::can_make_drives() const {
    return running_under_wine();
}

void TempSystem::add_drive(char letter, DriveKind kind, std::string_view label) {
    if (!can_make_drives())
        throw std::logic_error("drives are made only under Wine");
    const fs::path root = m_state->folder / "drives" / std::string(1, letter);
    std::optional<std::string> mount_point;
    ULONG type = DRIVE_CDROM;
    if (kind != DriveKind::NoDisk) {
        fs::create_directories(root);
        // Wine reads a drive's label from this file in its root.
        if (!label.empty())
            test_support::write_file(root / ".windows-label", std::string(label) + "\n");
        mount_point = wine_host_path(root);
        type = kind == DriveKind::Fixed ? DRIVE_FIXED : DRIVE_REMOVABLE;
    }
    define_wine_drive(letter, type, mount_point);
    m_state->added_drives.push_back(letter);
}

void TempSystem::remove_drive(char letter) {
    define_wine_drive(letter, DRIVE_NO_ROOT_DIR, std::nullopt);
    auto& added = m_state->added_drives;
    added.erase(std::remove(added.begin(), added.end(), letter), added.end());
}

const std::vector<char>& TempSystem::other_drives() const {
    return m_state->other_drives;
}

void TempSystem::set_current_folder(std::string_view windows_path) {
    m_state->host.set_current_folder(windows_path);
}

} // namespace test_support
