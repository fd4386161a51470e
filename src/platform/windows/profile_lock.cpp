#include "platform/windows/profile_lock.h"

#include <cstdint>
#include <cwchar>

#include <windows.h>

namespace platform::windows {
namespace {

// A write holds the lock for a few milliseconds (a flush); two seconds mean the holder is stuck.
constexpr DWORD longest_wait_ms = 2000;

} // namespace

std::wstring profile_lock_name(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length && length < full.size() ? length : 0);
    if (full.empty())
        full = path;
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    // A name holds no backslash and at most MAX_PATH characters: the path goes in as a hash.
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const wchar_t unit : full) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\RACEFEED-profile-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

ProfileLock::~ProfileLock() {
    if (m_held)
        ::ReleaseMutex(m_mutex);
    if (m_mutex)
        ::CloseHandle(m_mutex);
}

bool ProfileLock::open(const std::wstring& path) {
    if (!m_mutex)
        m_mutex = ::CreateMutexW(nullptr, FALSE, profile_lock_name(path).c_str());
    m_gave_up = m_gave_up || !m_mutex;
    return m_mutex;
}

bool ProfileLock::try_acquire(const std::wstring& path) {
    if (!m_held && !m_gave_up && open(path)) {
        const DWORD waited = ::WaitForSingleObject(m_mutex, 0);
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    return m_held;
}

bool ProfileLock::acquire(const std::wstring& path) {
    if (m_held || m_gave_up)
        return true;
    if (!open(path))
        return false;
    // Abandoned: its holder ended without letting it go; the lock is this writer's now.
    const DWORD waited = ::WaitForSingleObject(m_mutex, longest_wait_ms);
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    m_gave_up = !m_held;
    return true;
}

} // namespace platform::windows
