#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace racefeed_fuzz {

// What a fuzz target found wrong: the message and the bytes involved go to stderr, then the
// process aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

inline void require(bool holds, std::string_view what) {
    if (!holds)
        fail(what);
}

// `detail` is called only on failure, so that checks that hold cost nothing to describe.
template <class Detail> void require(bool holds, std::string_view what, Detail&& detail) {
    if (!holds)
        fail(what, detail());
}

// Bytes as printable text: ASCII as itself, everything else as \xNN.
std::string escaped(std::string_view bytes);

// "expected: ... / actual: ..." for a failure message.
std::string compared(std::string_view expected, std::string_view actual);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// A private folder for one fuzzing process, on tmpfs where there is one, so that the file
// writes of the targets stay cheap. Removed with the object (permissions restored first).
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The whole file, written in place (not crash-safe: the targets set up their own files).
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
// Dates the file's last change an hour back, as a profile that has been there a while: the store
// reads a file changed a moment ago twice, and one that may still be being written (an empty
// one, say) again for a tenth of a second before it takes it, which would slow the targets.
void make_old(const std::filesystem::path& path);

// A copy of bytes in a heap block of exactly their size: a read past their end is then one that
// AddressSanitizer reports (a std::string has its terminating NUL and often spare room there).
class TightBytes {
public:
    explicit TightBytes(std::string_view bytes) : m_size(bytes.size()), m_bytes(new char[bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.get());
    }

    std::string_view view() const { return {m_bytes.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

// Reads an input from the front, a byte or a run of bytes at a time; past the end it gives
// nothing, so that every input decodes to something.
class InputReader {
public:
    explicit InputReader(std::string_view input) : m_rest(input) {}

    bool at_end() const { return m_rest.empty(); }
    std::uint8_t byte() {
        if (m_rest.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return value;
    }
    std::string_view bytes(std::size_t count) {
        const std::string_view taken = m_rest.substr(0, count);
        m_rest.remove_prefix(taken.size());
        return taken;
    }

private:
    std::string_view m_rest;
};

} // namespace racefeed_fuzz
