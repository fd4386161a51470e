#pragma once

#include <string>

namespace platform::windows {

// The lock the profile writers of one file take turns by on Windows: a mutex in the session's
// namespace named after the file's full path in lower case, which leaves no file behind and is
// let go when its holder ends, killed or not. Waiting for it is bounded, as on Linux: a holder
// that keeps it longer than any write takes is stuck, and the caller goes on without it (its
// checks before the rename still hold).
class ProfileLock {
public:
    ProfileLock() = default;
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Waits for the lock of the file at `path` (the path it was first given, on later calls).
    // false when no mutex can be made (later calls then go on without); true when the lock is held or the
    // wait ran out (held() tells), and then at once on later calls.
    bool acquire(const std::wstring& path);
    // Takes the lock only when nobody holds it; false otherwise, and then acquire() waits.
    bool try_acquire(const std::wstring& path);
    bool held() const { return m_held; }
    // Whether acquire() was called.
    bool tried() const { return m_held || m_gave_up; }

private:
    bool open(const std::wstring& path);

    void* m_mutex = nullptr;
    bool m_held = false;
    bool m_gave_up = false;
};

// The mutex's name for the file at `path`: the same for every spelling of one full path.
std::wstring profile_lock_name(const std::wstring& path);

} // namespace platform::windows
