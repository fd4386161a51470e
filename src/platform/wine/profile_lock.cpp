#include "platform/wine/profile_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform::wine {
namespace {

using namespace std::chrono_literals;

// A write holds the lock for a few milliseconds (a flush); two seconds mean the holder is stuck.
constexpr auto longest_wait = 2s;

enum class Attempt { Taken, Busy, Failed };

Attempt take(int folder, FolderLock::Mode mode) {
    const int operation = (mode == FolderLock::Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(folder, operation) != 0) {
        if (errno == EWOULDBLOCK)
            return Attempt::Busy;
        if (errno != EINTR)
            return Attempt::Failed;
    }
    return Attempt::Taken;
}

} // namespace

FolderLock::~FolderLock() {
    if (m_folder >= 0)
        ::close(m_folder); // releases the lock
}

bool FolderLock::open(const std::string& folder) {
    if (m_folder < 0)
        m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_folder >= 0;
}

bool FolderLock::try_acquire(const std::string& folder, Mode mode) {
    if (!open(folder))
        return false;
    if (!m_held)
        m_held = take(m_folder, mode) == Attempt::Taken;
    return m_held;
}

bool FolderLock::acquire(const std::string& folder, Mode mode) {
    if (!open(folder))
        return false;
    if (m_held || m_gave_up)
        return true;
    // Polled rather than waited for in the kernel, which could wait for ever; the pauses start
    // short, as the lock is usually free again within a write's flush.
    const auto deadline = std::chrono::steady_clock::now() + longest_wait;
    auto pause = 20us;
    for (Attempt attempt; (attempt = take(m_folder, mode)) != Attempt::Taken;) {
        // No locks on this file system, or a holder that is stuck: go on without.
        if (attempt == Attempt::Failed || std::chrono::steady_clock::now() > deadline) {
            m_gave_up = true;
            return true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, 1ms);
    }
    m_held = true;
    return true;
}

} // namespace platform::wine
