#pragma once

#include "platform/error.h"

#include <filesystem>
#include <string>
#include <utility>

namespace platform {

// What became of a read or a write of a profile file: done, or refused, and then why, as the
// system says it: the Windows error number the program tells apart, the system's own text of the
// reason in the user's language, and the file or folder that was refused. Tested as a bool, true
// when done. It says nothing of what the program does about it.
class FileResult {
public:
    FileResult() = default;
    static FileResult refused(ErrorNumber number, std::string reason, std::filesystem::path where) {
        FileResult result;
        result.m_refused = true;
        result.m_number = number;
        result.m_reason = std::move(reason);
        result.m_where = std::move(where);
        return result;
    }

    explicit operator bool() const { return !m_refused; }
    // Of a refusal only.
    ErrorNumber number() const { return m_number; }
    const std::string& reason() const { return m_reason; }
    const std::filesystem::path& where() const { return m_where; }

private:
    bool m_refused = false;
    ErrorNumber m_number = ErrorNumber::WriteFault;
    std::string m_reason;
    std::filesystem::path m_where;
};

} // namespace platform
