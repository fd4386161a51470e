#pragma once

#include "platform/profile_store/profile_file.h"

#include <functional>
#include <string>
#include <string_view>

namespace profile {

inline constexpr std::string_view RACEFEED_INI = "RACEFEED.INI";
inline constexpr std::string_view HIDETERM_INI = "Hideterm.INI";

// How the strict read tells its failure to the user before the program ends.
using ShowMessage = std::function<void(std::string_view text)>;

// The three ways the program reaches its profile. Nothing is cached: each call is one read or
// one write of the file, unless the profile is one bound to a transaction (through()), whose
// calls on RACEFEED.INI are the transaction's.
class Profile {
public:
    Profile(platform::ProfileStore& store, ShowMessage show_message)
        : m_store(store), m_show_message(std::move(show_message)) {}

    // A transaction of RACEFEED.INI (see platform::ProfileTransaction), and this profile with
    // its calls on RACEFEED.INI made through it; other files are read as ever.
    platform::ProfileTransaction transaction() const;
    Profile through(platform::ProfileTransaction& transaction) const;

    // The strict read: an empty or missing value shows "RACEFEED.INIが正常に読み込めませんでした"
    // and ends the program (throws platform::ProgramEnd), so no later code of the caller runs.
    std::string INI_READ(std::string_view section, std::string_view key) const;
    // The same failure, for a value read by a plain lookup that the caller found empty.
    [[noreturn]] void strict_read_failed() const;

    // The plain lookup: "" is an ordinary answer.
    std::string lookup(std::string_view section, std::string_view key) const;
    std::string lookup(std::string_view file, std::string_view section, std::string_view key) const;

    // The result is not examined: a write the host cannot make leaves the file as it was and
    // the program carries on.
    void INI_WRITE(std::string_view section, std::string_view key, std::string_view value) const;

    // The folders `file` is looked for in, as the user finds them on this machine, for messages:
    // one a line (lines end in "\r", as in the program's messages), the last without its end.
    std::string folders_of(std::string_view file) const;

private:
    platform::ProfileStore& m_store;
    platform::ProfileTransaction* m_transaction = nullptr;
    ShowMessage m_show_message;
};

} // namespace profile
