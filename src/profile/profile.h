#pragma once

#include "platform/profile_store/profile_file.h"

#include <functional>
#include <string>
#include <string_view>

namespace profile {

inline constexpr std::string_view RACEFEED_INI = "RACEFEED.INI";
inline constexpr std::string_view HIDETERM_INI = "Hideterm.INI";

// How the profile tells its failures (a strict read that finds nothing, a write the store
// refused) to the user: the program's message box.
using ShowMessage = std::function<void(std::string_view text)>;

// The three ways the program reaches its profile, and the action that groups them. Nothing is
// cached: outside an action each call is one read or one write of the file; within one, every
// call on RACEFEED.INI is its transaction's.
class Profile {
public:
    Profile(platform::ProfileStore& store, ShowMessage show_message)
        : m_store(store), m_show_message(std::move(show_message)) {}
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Runs `steps` as one action on RACEFEED.INI, one transaction of the store: while they run,
    // every call of this profile on RACEFEED.INI (through whatever holds it) is the
    // transaction's, its reads seeing its writes, and the file is replaced once at the end, under
    // the store's lock, when a byte changed. When another writer changed the file meanwhile, the
    // steps run again on its new bytes: they must do nothing that may not happen twice (show no
    // window or message). A write the store refuses stops them; nothing of the action then
    // reaches the file. Steps run within an action are that action's. A refused action is told
    // in one message (what was not saved, where the file is, the system's reason, what the user
    // can do), and act() is false.
    bool act(const std::function<void()>& steps) const;
    // The same, the refusal not told but returned, for a caller that tells it in words of its own
    // (refusal_message).
    platform::FileResult transact(const std::function<void()>& steps) const;
    // The message of a refused action whose first line is `what` (what could not be done): the
    // file, the system's reason and what the user can do about it.
    std::string refusal_message(std::string_view what, const platform::FileResult& refusal) const;

    // The strict read: an empty or missing value shows "RACEFEED.INIが正常に読み込めませんでした"
    // and ends the program (throws platform::ProgramEnd), so no later code of the caller runs.
    std::string INI_READ(std::string_view section, std::string_view key) const;
    // The same failure, for a value read by a plain lookup that the caller found empty.
    [[noreturn]] void strict_read_failed() const;

    // The plain lookup: "" is an ordinary answer.
    std::string lookup(std::string_view section, std::string_view key) const;
    std::string lookup(std::string_view file, std::string_view section, std::string_view key) const;

    // Within an action, the action's (see act()). Outside one, a write of its own, which the
    // store refusing is told as an action's refusal is.
    void INI_WRITE(std::string_view section, std::string_view key, std::string_view value) const;

    // The folders `file` is looked for in, as the user finds them on this machine, for messages:
    // one a line (lines end in "\r", as in the program's messages), the last without its end.
    std::string folders_of(std::string_view file) const;

private:
    platform::ProfileStore& m_store;
    ShowMessage m_show_message;
    // The action running, while one runs.
    mutable platform::ProfileTransaction* m_transaction = nullptr;
};

} // namespace profile
