#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Windows error numbers that handlers tell apart. A missing file or folder has the program's own
// numbers (53, 76) on every host; the others are the system's (GetLastError), and a failure that
// none of them names carries the system's number as it is (Windows) or WriteFault (Linux).
enum class ErrorNumber : int {
    AccessDenied = 5,
    WriteFault = 29,
    SharingViolation = 32,
    FileNotFound = 53,
    DeviceUnavailable = 68,
    PathNotFound = 76,
    // A name or value that would not read back (a line break, "]" in a section name).
    InvalidParameter = 87,
    DiskFull = 112,
    InvalidName = 123,
    // Past the size the profile store reads and writes.
    FileTooLarge = 223,
    // A failure to start a process that is not a missing program (no wine, start refused).
    ProcessStartFailed = 1000,
};

// A failure of the host, carrying the Windows error number the handlers switch on and a
// message for the user where the handler shows one.
class Error : public std::runtime_error {
public:
    Error(ErrorNumber number, const std::string& message) : std::runtime_error(message), m_number(number) {}
    ErrorNumber number() const { return m_number; }

private:
    ErrorNumber m_number;
};

// The host's errors that more than one place raises, with the texts Windows gives them.
inline Error file_not_found() {
    return Error(ErrorNumber::FileNotFound, "ファイルが見つかりません。");
}
inline Error device_unavailable() {
    return Error(ErrorNumber::DeviceUnavailable, "デバイスが準備されていません。");
}
inline Error path_not_found() {
    return Error(ErrorNumber::PathNotFound, "パスが見つかりません。");
}

// Why the program ends: the user ended it (the END menu, the close box), or a message said it
// cannot go on. The second ends the process with a failure status, so that whoever started it
// can tell.
enum class EndReason { UserEnded, AfterMessage };

constexpr int exit_status(EndReason reason) {
    return reason == EndReason::AfterMessage ? 1 : 0;
}

// Thrown to end the program at once. Deliberately not a std::exception, so that no generic
// catch swallows it; the toolkit catches it where it delivers events.
struct ProgramEnd {
    EndReason reason = EndReason::UserEnded;
};

[[noreturn]] inline void end_program(EndReason reason = EndReason::UserEnded) {
    throw ProgramEnd{reason};
}

} // namespace platform
