#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The profile store beside kernel32's own GetPrivateProfileStringA and WritePrivateProfileStringA
// on generated files. Kernel32 under Wine stands in for Windows only where the two are known to
// agree, so the files and calls stay inside that domain: every header has its ']' and no second
// one, lines without '=' never spell a key that is asked for, blanks are spaces and tabs, every
// character is valid code page 932 held once in it, no UTF-8 mark, lone CR or NUL, no empty
// name, no name the store refuses, and a value longer than 79 bytes is ASCII whose quotes (if
// any) hold other than 79 bytes. No full-width letter appears in two cases: Wine would match
// them ignoring case, Windows does not.
//
// Wine keeps parsed files and reuses one only while its write time is unchanged and more than
// 2.1 seconds old. Every write here gives the file a new write time, so kernel32 never answers
// from a copy older than the file, and the test needs no flush between the two writers.
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t seed = 0x52414345;
// Each call costs Wine some file system round trips (most of a millisecond here), and each of
// the store's writes a flush to disk: these counts keep the run to a few seconds.
constexpr int file_count = 80;
constexpr int reads_per_file = 12;
constexpr int writes_per_file = 5;
constexpr std::size_t result_bytes = 79;

// The names and texts files are made of, in UTF-8. 表, 予, ソ and 能 end in the byte of '\',
// ー in that of '[' and ‐ in that of ']'.
const std::vector<std::string> sections = {"RACEFEED", "Download", "騎手",   "調教師",   "特別登録馬",
                                           "表示",     "予約",     "ソフト", "データー", "x‐y",
                                           "A B",      "ｶﾅ",       "ＪＲＡ", "x#1",      "q'"};
const std::vector<std::string> keys = {"DOWNLOAD", "ExeDir", "Key2", "表",   "予定", "ソ", "能",
                                       "a b",      "#k",     "k;x",  "値ー", "ｷｰ",   "k]", "\"q\""};
// Lines without '='; none of them is asked for as a key.
const std::vector<std::string> bare_lines = {"memo", "注記", "only some words", "x]y"};
const std::vector<std::string> value_tokens = {"abc", "X",  "0",  "1",  " ",    "\t",     "\"",
                                               "'",   "表", "予", "ソ", "ー",   "ｱｲ",     "=",
                                               ";",   "#",  "[",  "]",  "騎手", "ＪＲＡ", "C:\\DL\\HYO"};

// std::mt19937 is the same sequence everywhere; picks use plain remainders, which are too.
class Generator {
public:
    explicit Generator(std::uint32_t file_seed) : m_random(file_seed) {}

    std::size_t below(std::size_t count) { return m_random() % count; }
    bool one_in(std::size_t count) { return below(count) == 0; }
    const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }

    // The same name as the file may spell it: ASCII letters in either case.
    std::string any_case(std::string name) {
        for (char& c : name) {
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && one_in(2))
                c = static_cast<char>(c ^ 0x20);
        }
        return name;
    }
    // A name as a caller may pass it: spaces around it are ignored.
    std::string padded(const std::string& name) {
        return std::string(below(3) == 0 ? 1 : 0, ' ') + name + std::string(one_in(3) ? 2 : 0, ' ');
    }

    std::string value() {
        if (one_in(12)) {
            std::string text;
            const std::size_t length = 70 + below(41);
            while (text.size() < length)
                text += "abcdefghij";
            text.resize(length);
            if (one_in(2)) {
                if (text.size() == result_bytes)
                    text += 'k';
                text = "\"" + text + "\"";
            }
            return text;
        }
        std::string text;
        for (std::size_t count = below(7); count > 0; --count)
            text += pick(value_tokens);
        return text;
    }

    std::string key_line() {
        static const std::vector<std::string> separators = {"=", " = ", "\t=\t", "= ", " ="};
        static const std::vector<std::string> indents = {"", "", "  ", "\t"};
        return pick(indents) + any_case(pick(keys)) + pick(separators) + value();
    }

    std::string body_line() {
        switch (below(8)) {
        case 0:
            return (one_in(2) ? "; " : "  ;") + (one_in(2) ? key_line() : value());
        case 1:
            return one_in(2) ? "" : (one_in(2) ? "   " : "\t");
        case 2:
            return pick(bare_lines);
        default:
            return key_line();
        }
    }

    std::string header() {
        const std::string name = any_case(pick(sections));
        switch (below(5)) {
        case 0:
            return "[ " + name + "\t]";
        case 1:
            return "  [" + name + "]";
        case 2:
            return "[" + name + "] ; note";
        case 3:
            return "[" + name + "]\tx";
        default:
            return "[" + name + "]";
        }
    }

    // A whole file in code page 932: maybe lines before the first header, then sections, with
    // CR LF and LF mixed and maybe no line end after the last line.
    std::string file() {
        std::vector<std::string> lines;
        if (one_in(4)) {
            for (std::size_t count = 1 + below(3); count > 0; --count)
                lines.push_back(body_line());
        }
        for (std::size_t section = 1 + below(5); section > 0; --section) {
            lines.push_back(header());
            for (std::size_t count = below(7); count > 0; --count)
                lines.push_back(body_line());
        }
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i];
            if (i + 1 < lines.size() || !one_in(5))
                text += one_in(3) ? "\n" : "\r\n";
        }
        return platform::utf8_to_cp932(text);
    }

private:
    std::mt19937 m_random;
};

// What a read gives back for a value written as is: trimmed of spaces and tabs, one pair of
// outer quotes removed, cut to 79 bytes.
std::string read_back(std::string value) {
    const std::size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, result_bytes);
}

// A file's bytes as text with its line ends and tabs visible, for a failure report.
std::string shown(const std::string& cp932) {
    std::string text;
    for (const char c : platform::cp932_to_utf8(cp932)) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n\n";
        else if (c == '\t')
            text += "\\t";
        else
            text += c;
    }
    return text;
}

std::string read_bytes(const fs::path& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(no file)";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// Every write here has ended before anything reads the file. The file is marked as the store
// marks the files it writes (its write time a tick before its change time), so that the store
// does not wait for it to be quiet, as it must for a file that another program may still be
// rewriting in place. The write time stays a new one.
void mark_finished(const fs::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    FILE_BASIC_INFO times{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
        FILE_BASIC_INFO marked{};
        marked.LastWriteTime.QuadPart = times.LastWriteTime.QuadPart - 1;
        SetFileInformationByHandle(file, FileBasicInfo, &marked, sizeof marked);
    }
    CloseHandle(file);
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
    mark_finished(path);
}

// Two copies of one generated file in a folder of their own: the store writes the first,
// kernel32 the second, and both read both.
class TwoWriters {
public:
    TwoWriters() : m_folder(temp_folder<wchar_t>()), m_narrow_folder(temp_folder<char>()), m_store(m_folder) {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    ~TwoWriters() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    static constexpr std::string_view ours = "OURS.INI";
    static constexpr std::string_view theirs = "THEIRS.INI";

    // Both copies hold `bytes`; std::nullopt: neither exists.
    void start_with(const std::optional<std::string>& bytes) {
        for (const std::string_view file : {ours, theirs}) {
            fs::remove(m_folder / file);
            if (bytes)
                write_bytes(m_folder / file, *bytes);
        }
    }

    std::string store_get(std::string_view file, const std::string& section, const std::string& key) const {
        return platform::utf8_to_cp932(m_store.get(file, section, key));
    }
    std::string kernel32_get(std::string_view file, const std::string& section,
                             const std::string& key) const {
        char buffer[result_bytes + 1] = {};
        const DWORD length = GetPrivateProfileStringA(platform::utf8_to_cp932(section).c_str(),
                                                      platform::utf8_to_cp932(key).c_str(), "", buffer,
                                                      sizeof buffer, narrow_path(file).c_str());
        return std::string(buffer, length);
    }
    bool store_write(const std::string& section, const std::string& key, const std::string& value) {
        return static_cast<bool>(m_store.write(ours, section, key, value));
    }
    bool kernel32_write(const std::string& section, const std::string& key, const std::string& value) const {
        const bool written = WritePrivateProfileStringA(
            platform::utf8_to_cp932(section).c_str(), platform::utf8_to_cp932(key).c_str(),
            platform::utf8_to_cp932(value).c_str(), narrow_path(theirs).c_str());
        mark_finished(m_folder / theirs);
        return written;
    }

    // The four reads of one name (store and kernel32, each on both copies), or a report of how
    // they differ from each other or from `expected`.
    std::optional<std::string> disagreement(const std::string& section, const std::string& key,
                                            const std::optional<std::string>& expected) const {
        const std::string results[] = {store_get(ours, section, key), kernel32_get(ours, section, key),
                                       store_get(theirs, section, key), kernel32_get(theirs, section, key)};
        bool same = !expected || results[0] == *expected;
        for (const std::string& result : results)
            same = same && result == results[0];
        if (same)
            return std::nullopt;
        std::ostringstream report;
        report << "get [" << section << "] " << key << ":\n";
        const char* readers[] = {"store on the store's copy", "kernel32 on the store's copy",
                                 "store on kernel32's copy", "kernel32 on kernel32's copy"};
        for (int i = 0; i < 4; ++i)
            report << "  " << readers[i] << ": \"" << platform::cp932_to_utf8(results[i]) << "\"\n";
        if (expected)
            report << "  expected: \"" << platform::cp932_to_utf8(*expected) << "\"\n";
        report << "the store's copy now:\n"
               << shown(read_bytes(m_folder / ours)) << "\nkernel32's copy now:\n"
               << shown(read_bytes(m_folder / theirs)) << "\n";
        return report.str();
    }

private:
    // A folder of this process's own in the temporary folder, spelled for the wide calls or for
    // the narrow ones that kernel32 is asked through.
    template <typename Char> static std::basic_string<Char> temp_folder() {
        Char path[MAX_PATH] = {};
        if constexpr (std::is_same_v<Char, wchar_t>)
            GetTempPathW(MAX_PATH, path);
        else
            GetTempPathA(MAX_PATH, path);
        const std::string name = "racefeed-kernel32-" + std::to_string(GetCurrentProcessId()) + "\\";
        return path + std::basic_string<Char>(name.begin(), name.end());
    }

    std::string narrow_path(std::string_view file) const { return m_narrow_folder + std::string(file); }

    fs::path m_folder;
    std::string m_narrow_folder;
    platform::ProfileStore m_store{m_folder};
};

struct Query {
    std::string section;
    std::string key;
};

TEST(ProfileStoreAgainstKernel32Test, GeneratedFilesReadAndWriteAlike) {
    ASSERT_EQ(GetACP(), 932u) << "kernel32's narrow functions convert with the ANSI code page: run with "
                                 "LC_ALL=ja_JP.UTF-8 so that Wine makes it code page 932";
    TwoWriters writers;
    int failed_files = 0;
    for (int index = 0; index < file_count && failed_files < 3; ++index) {
        Generator generate(seed + static_cast<std::uint32_t>(index));
        const std::optional<std::string> original =
            generate.one_in(10) ? std::nullopt : std::optional(generate.file());
        writers.start_with(original);

        std::vector<Query> queries;
        for (int i = 0; i < reads_per_file; ++i) {
            const std::string section = generate.one_in(10) ? "NOSUCH" : generate.pick(sections);
            const std::string key = generate.one_in(10) ? "nokey" : generate.pick(keys);
            queries.push_back(
                {generate.padded(generate.any_case(section)), generate.padded(generate.any_case(key))});
        }

        std::ostringstream history;
        history << "file " << index << " as generated:\n"
                << (original ? shown(*original) : "(no file)") << "\n";
        const auto fail = [&](const std::string& report) {
            ADD_FAILURE() << history.str() << report;
            ++failed_files;
        };
        const auto all_reads_agree = [&] {
            for (const Query& query : queries) {
                if (const auto report = writers.disagreement(query.section, query.key, std::nullopt)) {
                    fail(*report);
                    return false;
                }
            }
            return true;
        };

        if (!all_reads_agree())
            continue;
        bool agreed = true;
        for (int i = 0; i < writes_per_file && agreed; ++i) {
            const std::string section =
                generate.one_in(6) ? "新規" : generate.any_case(generate.pick(sections));
            const std::string key = generate.one_in(6) ? "newkey" : generate.any_case(generate.pick(keys));
            const std::string value = generate.value();
            const std::string padded_section = generate.padded(section);
            const std::string padded_key = generate.padded(key);
            history << "write [" << padded_section << "] " << padded_key << " = \"" << value << "\"\n";
            const bool stored = writers.store_write(padded_section, padded_key, value);
            const bool written = writers.kernel32_write(padded_section, padded_key, value);
            if (!stored || !written) {
                fail(std::string("the write failed: ") + (stored ? "" : "store ") +
                     (written ? "" : "kernel32"));
                agreed = false;
            } else if (const auto report =
                           writers.disagreement(section, key, read_back(platform::utf8_to_cp932(value)))) {
                fail(*report);
                agreed = false;
            }
        }
        // The writes left every other name as it was, in both copies.
        if (agreed)
            all_reads_agree();
    }
}

} // namespace
