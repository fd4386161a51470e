#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Windows error numbers that handlers tell apart.
enum class ErrorNumber : int {
    FileNotFound = 53,
    DeviceUnavailable = 68,
    PathNotFound = 76,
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

// Thrown to end the program at once after a fatal message. Deliberately not a std::exception,
// so that no generic catch swallows it; the toolkit catches it where it delivers events.
struct ProgramEnd {};

[[noreturn]] inline void end_program() {
    throw ProgramEnd{};
}

} // namespace platform
