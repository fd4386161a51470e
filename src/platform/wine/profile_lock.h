#pragma once

#include <string>

namespace platform::wine {

// The lock the profile writers of one folder take turns by: an advisory lock (flock) on the
// folder's own descriptor, which leaves no file behind. Waiting for it is bounded: a holder that
// keeps it longer than any write takes is stuck, and the caller goes on without it (its checks
// before the rename still hold). The folder's descriptor also serves to flush the folder.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Waits for the lock of `folder` (the folder it was first given, on later calls), in one mode
    // for the object's life: flock changes a lock's mode by letting go of it first. false when
    // the folder cannot be opened; true when the lock is held or the wait ran out (held() tells),
    // and then at once on later calls.
    bool acquire(const std::string& folder, Mode mode);
    // Takes the lock only when nobody holds it.
    bool try_acquire(const std::string& folder, Mode mode);
    bool held() const { return m_held; }
    // The folder's descriptor once acquire() opened it, else -1.
    int folder_descriptor() const { return m_folder; }

private:
    bool open(const std::string& folder);

    int m_folder = -1;
    bool m_held = false;
    bool m_gave_up = false;
};

} // namespace platform::wine
