/*
 * Reports failed checks, tests UTF-8 and handles files in a temporary folder. The file helpers and
 * the folder's constructor pass their system failures to fail, which prints and aborts, so callers
 * get no status to test. A ScratchFolder makes its folder on construction and deletes it on
 * destruction, so paths built from it hold only while it lives.
 */
#include "fuzz_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace racefeed_fuzz {

namespace fs = std::filesystem;

// The lengths are passed with %.*s because a string_view need not end in a NUL.
void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "\n==== racefeed fuzz check failed: %.*s\n%.*s\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(detail.size()), detail.data());
    std::fflush(stderr);
    std::abort();
}

std::string escaped(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so that a literal \x41 in the bytes cannot be
        // mistaken for an escape.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        }
    }
    return text;
}

std::string compared(std::string_view expected, std::string_view actual) {
    return "expected: \"" + escaped(expected) + "\"\nactual:   \"" + escaped(actual) + "\"";
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80; // bounds of the second byte, which exclude overlong forms
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 9F 80 would be an overlong form, so E0 needs a second byte of at least A0; ED A0
            // 80 would be the surrogate D800, so ED stops at 9F.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and the loop below must not read
        // past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? byte < low || byte > high : (byte & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

namespace {

fs::path scratch_base() {
    std::error_code error;
    // Creating entries in a folder needs both write and search permission on it.
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

} // namespace

ScratchFolder::ScratchFolder(std::string_view name) {
    // mkdtemp replaces the six X in place, so the pattern must be a writable string, and the path
    // is taken from it only afterwards.
    std::string pattern = (scratch_base() / (std::string(name) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        fail("cannot make a scratch folder", pattern);
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // A folder gets its owner rights before increment descends into it. The error_code overloads
    // report failures without throwing, as a destructor must not throw.
    for (fs::recursive_directory_iterator entry(m_path, error), end; !error && entry != end;
         entry.increment(error))
        fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(m_path, error);
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors of bytes still buffered; the stream's state also covers a
    // failed open or write.
    if (!out.flush())
        fail("cannot write a scratch file", path.string());
}

void make_old(const fs::path& path) {
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1), error);
    if (error)
        fail("cannot date a scratch file", path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read a scratch file", path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace racefeed_fuzz
