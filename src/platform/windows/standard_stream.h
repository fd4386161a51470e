#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace platform::windows {

// One of the process's standard streams as an std::ostream of the program's UTF-8 text. A
// console gets it as characters (WriteConsoleW), so that Japanese shows whatever the console's
// code page; a file or a pipe gets it as a Windows text file holds it, its lines ending in CR
// LF, in the console's output code page, or in UTF-8, as on Linux, when the process has no
// console. A process without the handle (a window program started with no console) writes
// nothing. Whole lines go out as they end, the rest when flushed or at the end; a write that
// fails is remembered, so that the program can say its output was lost.
class StandardStream {
public:
    enum class Handle { Output, Error };
    explicit StandardStream(Handle handle);
    ~StandardStream();
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

    // Whether what is written goes anywhere: the handle names a console, a file or a pipe.
    bool connected() const;
    std::ostream& stream() { return m_stream; }

    // Flushes the stream; Windows' text of the first write that failed, std::nullopt when all of
    // it was written (or there was nowhere to write it).
    std::optional<std::string> finish();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(void* handle) : m_handle(handle) {}
        void* handle() const { return m_handle; }
        // The error number of the first write that failed; 0 while none has.
        unsigned long failure() const { return m_failure; }

    protected:
        int_type overflow(int_type character) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        void write_lines();
        bool write(const std::string& text);

        void* m_handle;
        std::string m_pending;
        unsigned long m_failure = 0;
    };

    Buffer m_buffer;
    std::ostream m_stream{&m_buffer};
};

} // namespace platform::windows
