#include "support/profile_scenarios.h"

#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"
#include "profile/reservation_code.h"
#include "profile/tables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace profile_scenarios {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_whole(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Paths pass to the children as UTF-8 on both hosts.
std::string argument_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path path_of(const std::string& argument) {
    return fs::path(std::u8string(argument.begin(), argument.end()));
}

std::string key_name(std::string_view prefix, int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", index);
    return std::string(prefix) + digits;
}

std::string kept_value(int key) {
    return "value " + std::to_string(key * 7919);
}

// A program started with pipes on its standard input and output: it prints "r" once ready and
// waits for one byte before it starts, so that several start their work together.
class Child {
public:
    Child(const ChildProgram& child, const std::vector<std::string>& arguments) {
        std::vector<std::string> all = child.leading_arguments;
        all.insert(all.end(), arguments.begin(), arguments.end());
        start(child.program, all);
    }
    ~Child() {
        if (running())
            kill();
        close_pipes();
#ifdef _WIN32
        if (m_process)
            ::CloseHandle(m_process);
#endif
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    unsigned long pid() const {
        return m_pid;
    }

    // Reads up to the child's "r".
    bool ready() {
        for (char byte = 0; read_byte(byte);)
            if (byte == 'r')
                return true;
        return false;
    }
    void go() {
        const char byte = 'g';
#ifdef _WIN32
        DWORD written = 0;
        ::WriteFile(m_input, &byte, 1, &written, nullptr);
#else
        [[maybe_unused]] const auto written = ::write(m_input, &byte, 1);
#endif
    }
    // What it prints until it ends.
    std::string output() {
        std::string text;
        for (char byte = 0; read_byte(byte);)
            text += byte;
        return text;
    }
    bool running() {
#ifdef _WIN32
        return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
#else
        if (m_pid == 0 || m_ended)
            return false;
        int status = 0;
        if (::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) == 0)
            return true;
        m_ended = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
#endif
    }
    // The exit code; -1 when it was killed or could not be started.
    int wait() {
#ifdef _WIN32
        if (!m_process)
            return -1;
        ::WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        return m_killed ? -1 : static_cast<int>(code);
#else
        if (m_pid == 0)
            return -1;
        if (!m_ended) {
            int status = 0;
            ::waitpid(static_cast<pid_t>(m_pid), &status, 0);
            m_ended = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_status;
#endif
    }
    // Ends it at once, wherever it is, and waits until it is gone.
    void kill() {
        m_killed = true;
#ifdef _WIN32
        if (m_process) {
            ::TerminateProcess(m_process, 137);
            ::WaitForSingleObject(m_process, INFINITE);
        }
#else
        if (m_pid != 0 && !m_ended) {
            ::kill(static_cast<pid_t>(m_pid), SIGKILL);
            wait();
        }
#endif
    }

private:
#ifdef _WIN32
    static std::wstring wide(const std::string& text) {
        std::wstring result(text.size() + 1, L'\0');
        result.resize(static_cast<std::size_t>(
            ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                  static_cast<int>(result.size()))));
        return result;
    }
    void start(const fs::path& program, const std::vector<std::string>& arguments) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE child_output = nullptr, child_input = nullptr;
        if (!::CreatePipe(&m_output, &child_output, &inherited, 0) ||
            !::CreatePipe(&child_input, &m_input, &inherited, 0))
            return;
        ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        std::wstring line = L"\"" + program.wstring() + L"\"";
        for (const std::string& argument : arguments)
            line += L" \"" + wide(argument) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child_input;
        startup.hStdOutput = child_output;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &started)) {
            ::CloseHandle(started.hThread);
            m_process = started.hProcess;
            m_pid = started.dwProcessId;
        }
        ::CloseHandle(child_output);
        ::CloseHandle(child_input);
    }
    bool read_byte(char& byte) {
        DWORD count = 0;
        return m_output && ::ReadFile(m_output, &byte, 1, &count, nullptr) && count == 1;
    }
    void close_pipes() {
        for (HANDLE* pipe : {&m_input, &m_output})
            if (*pipe) {
                ::CloseHandle(*pipe);
                *pipe = nullptr;
            }
    }

    HANDLE m_process = nullptr;
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
#else
    void start(const fs::path& program, const std::vector<std::string>& arguments) {
        int output[2], input[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        if (::pipe2(input, O_CLOEXEC) != 0) {
            ::close(output[0]);
            ::close(output[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<std::string> argv_text{program.string()};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : argv_text)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
            m_pid = static_cast<unsigned long>(pid);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[0]);
        m_output = output[0];
        m_input = input[1];
    }
    bool read_byte(char& byte) {
        while (m_output >= 0) {
            const ssize_t count = ::read(m_output, &byte, 1);
            if (count == 1)
                return true;
            if (count == 0 || errno != EINTR)
                return false;
        }
        return false;
    }
    void close_pipes() {
        for (int* pipe : {&m_input, &m_output})
            if (*pipe >= 0) {
                ::close(*pipe);
                *pipe = -1;
            }
    }

    int m_input = -1;
    int m_output = -1;
    bool m_ended = false;
    int m_status = -1;
#endif
    unsigned long m_pid = 0;
    bool m_killed = false;
};

// ---- the children --------------------------------------------------------------------------

void wait_for_go() {
    char byte = 0;
    std::fwrite("r", 1, 1, stdout);
    std::fflush(stdout);
    [[maybe_unused]] const auto count = std::fread(&byte, 1, 1, stdin);
}

std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One line per write: "w INDEX START END OK", the times on the machine's steady clock.
struct WriteLog {
    std::string text;
    void add(int index, std::int64_t start, std::int64_t end, bool ok) {
        text += "w " + std::to_string(index) + " " + std::to_string(start) + " " + std::to_string(end) + " " +
                (ok ? "1" : "0") + "\n";
    }
};

// keys FOLDER PREFIX COUNT PAUSE_MS KEPT: COUNT store writes of [KEYS] PREFIXnnnnn=n; with KEPT
// above 0, a get of one of the [KEPT] keys after each write, counted when it reads wrong.
int keys_child(const std::vector<std::string>& arguments) {
    const auto count = number(arguments.at(3));
    const auto pause_ms = number(arguments.at(4));
    const auto kept = number(arguments.at(5));
    if (!count || !pause_ms || !kept)
        return 2;
    platform::ProfileStore store(path_of(arguments.at(1)));
    const std::string& prefix = arguments.at(2);
    wait_for_go();
    WriteLog log;
    int torn = 0;
    for (int i = 0; i < *count; ++i) {
        const std::int64_t start = now_ns();
        const bool ok =
            static_cast<bool>(store.write(file_name, "KEYS", key_name(prefix, i), std::to_string(i)));
        log.add(i, start, now_ns(), ok);
        if (*kept > 0)
            torn += store.get(file_name, "KEPT", key_name("k", i % *kept)) != kept_value(i % *kept);
        if (*pause_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(*pause_ms));
    }
    log.text += "torn " + std::to_string(torn) + "\n";
    std::fwrite(log.text.data(), 1, log.text.size(), stdout);
    return 0;
}

#ifdef _WIN32
// kernel32 FOLDER PREFIX COUNT BURST PAUSE_MS: the same writes through WritePrivateProfileStringA,
// BURST at a time with a pause between, as the terminal writes a few values at a time.
int kernel32_child(const std::vector<std::string>& arguments) {
    const auto count = number(arguments.at(3));
    const auto burst = number(arguments.at(4));
    const auto pause_ms = number(arguments.at(5));
    if (!count || !burst || *burst < 1 || !pause_ms)
        return 2;
    const std::wstring wide = (path_of(arguments.at(1)) / file_name).wstring();
    std::string path(wide.size() * 2 + 1, '\0');
    path.resize(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, path.data(),
                                                       static_cast<int>(path.size()), nullptr, nullptr) -
                                 1));
    const std::string& prefix = arguments.at(2);
    wait_for_go();
    WriteLog log;
    for (int i = 0; i < *count; ++i) {
        const std::int64_t start = now_ns();
        const bool ok = ::WritePrivateProfileStringA("KEYS", key_name(prefix, i).c_str(),
                                                     std::to_string(i).c_str(), path.c_str());
        log.add(i, start, now_ns(), ok);
        if ((i + 1) % *burst == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(*pause_ms));
    }
    std::fwrite(log.text.data(), 1, log.text.size(), stdout);
    return 0;
}
#endif

// rewrite FOLDER ROUNDS PAUSE_MS GAP_MS: reads the file, sets its [THEIRS] round, and writes it
// back in place: truncated, its first third, a pause, the rest.
int rewrite_child(const std::vector<std::string>& arguments) {
    const auto rounds = number(arguments.at(2));
    const auto pause_ms = number(arguments.at(3));
    const auto gap_ms = number(arguments.at(4));
    if (!rounds || !pause_ms || !gap_ms)
        return 2;
    const fs::path file = path_of(arguments.at(1)) / file_name;
    wait_for_go();
    int lost = 0;
    int done = 0;
    // The longest the file stood truncated or half written: from before the open that truncates
    // it to after its first third was written, and from before that write to after the rest.
    std::chrono::steady_clock::duration longest_gap{};
    for (int round = 1; round <= *rounds; ++round) {
        std::string text = read_whole(file);
        const std::size_t at = text.find("round=");
        if (at == std::string::npos) {
            ++lost; // a store write took this writer's value away
            text += "[THEIRS]\r\nround=" + std::to_string(round) + "\r\n";
        } else {
            text.replace(at, text.find("\r\n", at) - at, "round=" + std::to_string(round));
        }
        const auto opening = std::chrono::steady_clock::now();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (out) {
            const std::size_t first = text.size() / 3;
            out.write(text.data(), static_cast<std::streamsize>(first));
            const auto flushing = std::chrono::steady_clock::now();
            out.flush();
            const auto flushed = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(*pause_ms));
            out.write(text.data() + first, static_cast<std::streamsize>(text.size() - first));
            out.close();
            longest_gap =
                std::max({longest_gap, flushed - opening, std::chrono::steady_clock::now() - flushing});
            ++done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(*gap_ms));
    }
    const std::string summary =
        "rounds " + std::to_string(done) + " lost " + std::to_string(lost) + " longest_gap_us " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longest_gap).count()) + "\n";
    std::fwrite(summary.data(), 1, summary.size(), stdout);
    return 0;
}

// The crash profile: round n gives every key the value "n:" and n % 23 times "馬", so that the
// values and the file change length from round to round and a torn or mixed file cannot pass for
// a whole one.
struct Entry {
    std::string_view section;
    std::string_view key;
};
// In the order the writer writes them each round.
constexpr std::array<Entry, 4> entries = {{
    {"DOWNLOAD", "PATH"},
    {"DOWNLOAD", "DEN_PATH"},
    {"出馬表", "札幌"},
    {"表予ソ", "表"},
}};
using Rounds = std::array<int, entries.size()>;

std::string value_for(int round) {
    std::string value = std::to_string(round) + ":";
    for (int i = 0; i < round % 23; ++i)
        value += "馬";
    return value;
}

std::optional<int> round_of(std::string_view value) {
    int round = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), round);
    if (error != std::errc() || round < 0 || value_for(round) != value)
        return std::nullopt;
    return round;
}

// The whole file when each entry holds the value of its round: the writes change only the value
// lines, so every other byte (comments, blank lines, LF-only lines, no final line end) is known.
std::string crash_file_bytes(const Rounds& rounds) {
    return platform::utf8_to_cp932(
        "; crash test profile\r\n[DOWNLOAD]\r\nKEEP=this line stays\r\nPATH=" + value_for(rounds[0]) +
        "\r\nDEN_PATH=" + value_for(rounds[1]) + "\r\n\r\n[出馬表]\r\n札幌=" + value_for(rounds[2]) +
        "\r\n[表予ソ]\n表=" + value_for(rounds[3]) + "\n; end without a line end");
}

// rounds FOLDER: writes round after round into the crash profile until killed (or 30 s pass),
// going on from the last round every key holds; prints "r" once ready.
int rounds_child(const std::vector<std::string>& arguments) {
    const bool in_transactions = arguments.size() > 2 && arguments[2] == "transaction";
    platform::ProfileStore store(path_of(arguments.at(1)));
    int round = -1;
    for (const auto& entry : entries) {
        const auto held = round_of(store.get(file_name, entry.section, entry.key));
        if (!held)
            return 3;
        round = round < 0 ? *held : std::min(round, *held);
    }
    std::fwrite("r", 1, 1, stdout);
    std::fflush(stdout);
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
        ++round;
        if (in_transactions) {
            platform::ProfileTransaction transaction(store, file_name);
            const auto written = transaction.run([&] {
                for (const auto& entry : entries)
                    transaction.write(entry.section, entry.key, value_for(round));
            });
            if (!written)
                return 5;
            continue;
        }
        for (const auto& entry : entries)
            if (!store.write(file_name, entry.section, entry.key, value_for(round)))
                return 5;
    }
    return 0;
}

std::string two_digits(int number) {
    return profile::pad2(std::to_string(number));
}

} // namespace

std::array<std::string, 4> editor_fields(int round) {
    return {two_digits(round % 100), two_digits(round / 100 % 12 + 1), "01",
            two_digits(round / 1200 % 99 + 1)};
}

std::string editor_code(int round) {
    const auto fields = editor_fields(round);
    return profile::encode_reservation({.latest = false,
                                        .previous = false,
                                        .date_range = true,
                                        .year = fields[0],
                                        .month = fields[1],
                                        .day = fields[2],
                                        .days = fields[3]});
}

std::optional<int> editor_round(std::string_view code) {
    const auto number = [&](std::size_t at) {
        int value = -1;
        std::from_chars(code.data() + at, code.data() + at + 2, value);
        return value;
    };
    if (code.size() != profile::reset_code.size())
        return std::nullopt;
    const int round = number(3) + (number(6) - 1) * 100 + (number(11) - 1) * 1200;
    if (round < 0 || editor_code(round) != code)
        return std::nullopt;
    return round;
}

std::string editor_profile_bytes(int round) {
    std::string text = "[DOWNLOAD]\r\nPATH=C:\\DL\r\nDEN_PATH=C:\\DL\r\n[SAVE]\r\nAUTO=YES\r\n[FILE_NAME]\r\n"
                       "AUTO=NO\r\n[JRAVAN_LOGIN]\r\nONLY=NO\r\n";
    for (const auto& kind : profile::reservable_kinds) {
        text += "[" + std::string(kind.label) + "]\r\n";
        for (const auto& course : profile::courses)
            text += std::string(course.label) + "=" +
                    (kind.label == "出馬表" ? editor_code(round) : std::string(profile::reset_code)) + "\r\n";
    }
    text += "[騎手]\r\nDOWNLOAD=0\r\n[調教師]\r\nDOWNLOAD=0\r\n[特別登録馬]\r\nDOWNLOAD=00\r\n";
    return platform::utf8_to_cp932(text);
}

namespace {

// The round every code of 出馬表 holds; std::nullopt when they are not all of one round.
std::optional<int> editor_round_in(const platform::ProfileStore& store) {
    std::optional<int> round;
    for (const auto& course : profile::courses) {
        const auto held = editor_round(store.get(file_name, "出馬表", course.label));
        if (!held || (round && *held != *round))
            return std::nullopt;
        round = held;
    }
    return round;
}

// ---- reading what the children did ---------------------------------------------------------

struct LoggedWrite {
    int index;
    std::int64_t start, end;
    bool ok;
};

std::vector<LoggedWrite> writes_in(const std::string& output, int* torn = nullptr) {
    std::vector<LoggedWrite> writes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "w") {
            LoggedWrite write{};
            int ok = 0;
            fields >> write.index >> write.start >> write.end >> ok;
            write.ok = ok == 1;
            writes.push_back(write);
        } else if (kind == "torn" && torn) {
            fields >> *torn;
        }
    }
    return writes;
}

bool overlaps_any(const LoggedWrite& write, const std::vector<LoggedWrite>& others) {
    return std::any_of(others.begin(), others.end(), [&](const LoggedWrite& other) {
        return other.start < write.end && write.start < other.end;
    });
}

// What became of one process's writes, as the file holds them at the end.
WriterCounts count(const std::vector<LoggedWrite>& writes, const std::vector<LoggedWrite>& others,
                   const platform::ProfileStore& store, std::string_view prefix) {
    WriterCounts counts;
    for (const LoggedWrite& write : writes) {
        ++counts.writes;
        if (!write.ok) {
            ++counts.failed;
            continue;
        }
        if (store.get(file_name, "KEYS", key_name(prefix, write.index)) != std::to_string(write.index)) {
            ++counts.lost;
            counts.lost_to_other += overlaps_any(write, others);
        }
    }
    return counts;
}

std::vector<std::string> keys_arguments(const fs::path& folder, std::string_view prefix, int count,
                                        int pause_ms = 0, int kept = 0) {
    return {"keys",
            argument_of(folder),
            std::string(prefix),
            std::to_string(count),
            std::to_string(pause_ms),
            std::to_string(kept)};
}

bool file_exists(const fs::path& path) {
#ifdef _WIN32
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() != ERROR_FILE_NOT_FOUND;
#else
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
#endif
}

// Whether the keys hold one round's values up to some entry and the round before after it, as
// writes in entry order leave them; the lowest round.
std::optional<int> completed_round(const Rounds& rounds) {
    const int newest = rounds.front();
    bool behind = false;
    for (int round : rounds) {
        if (round == newest - 1)
            behind = true;
        else if (round != newest || behind)
            return std::nullopt;
    }
    return behind ? newest - 1 : newest;
}

} // namespace

int run_child(const std::vector<std::string>& arguments) {
    try {
        const std::string& mode = arguments.at(0);
        if (mode == "keys")
            return keys_child(arguments);
#ifdef _WIN32
        if (mode == "kernel32")
            return kernel32_child(arguments);
#endif
        if (mode == "rewrite")
            return rewrite_child(arguments);
        if (mode == "rounds")
            return rounds_child(arguments);
    } catch (const std::exception&) {
        return 4;
    }
    return 2;
}

std::vector<std::string> files_besides_the_profile(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != file_name)
            names.push_back(it->path().filename().string());
    return names;
}

TwoWriters two_store_writers(const ChildProgram& child, const fs::path& folder, int writes_each) {
    Child first(child, keys_arguments(folder, "A", writes_each));
    Child second(child, keys_arguments(folder, "B", writes_each));
    if (!first.ready() || !second.ready())
        throw std::runtime_error("the writers did not start");
    first.go();
    second.go();
    const auto first_writes = writes_in(first.output());
    const auto second_writes = writes_in(second.output());
    first.wait();
    second.wait();
    const platform::ProfileStore store(folder);
    return {count(first_writes, second_writes, store, "A"), count(second_writes, first_writes, store, "B"),
            files_besides_the_profile(folder).size()};
}

#ifdef _WIN32
BesideKernel32 store_beside_kernel32(const ChildProgram& child, const fs::path& folder, int store_writes,
                                     int kernel32_writes, const Kernel32Pace& pace) {
    Child store_writer(child, keys_arguments(folder, "S", store_writes));
    Child kernel32_writer(child, {"kernel32", argument_of(folder), "K", std::to_string(kernel32_writes),
                                  std::to_string(pace.burst), std::to_string(pace.pause_ms)});
    if (!store_writer.ready() || !kernel32_writer.ready())
        throw std::runtime_error("the writers did not start");
    store_writer.go();
    kernel32_writer.go();
    const auto store_log = writes_in(store_writer.output());
    const auto kernel32_log = writes_in(kernel32_writer.output());
    store_writer.wait();
    kernel32_writer.wait();
    const platform::ProfileStore store(folder);
    return {count(store_log, kernel32_log, store, "S"), count(kernel32_log, store_log, store, "K"),
            files_besides_the_profile(folder).size()};
}

HeldOpen write_while_held_open(const fs::path& folder) {
    const fs::path file = folder / file_name;
    write_whole(file, "[SAVE]\r\nAUTO=NO\r\n");
    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    HeldOpen result;
    platform::ProfileStore store(folder);
    result.write_said_true = static_cast<bool>(store.write(file_name, "SAVE", "AUTO", "YES"));
    if (held != INVALID_HANDLE_VALUE)
        ::CloseHandle(held);
    result.value_in_file = read_whole(file) == "[SAVE]\r\nAUTO=YES\r\n";
    result.temporaries_left = files_besides_the_profile(folder).size();
    return result;
}
#endif

fs::path running_program() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
#else
    return fs::read_symlink("/proc/self/exe");
#endif
}

double file_clock_disagreement_ms(const fs::path& folder, int samples) {
    const fs::path scratch = folder / "clock.tmp";
    std::int64_t worst = 0;
#ifdef _WIN32
    // The clock and the times of the Windows file side (profile_files.cpp there).
    const auto clock_now = [] {
        FILETIME now;
        ::GetSystemTimeAsFileTime(&now);
        return (static_cast<std::int64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) * 100;
    };
    const HANDLE file = ::CreateFileW(scratch.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot make a scratch file");
    for (int sample = 0; sample < samples; ++sample) {
        const std::int64_t before = clock_now();
        DWORD written = 0;
        FILE_BASIC_INFO times{};
        if (!::WriteFile(file, "x", 1, &written, nullptr) ||
            !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
            break;
        const std::int64_t after = clock_now();
        const std::int64_t modified = times.LastWriteTime.QuadPart * 100;
        worst = std::max({worst, before - modified, modified - after});
        std::this_thread::sleep_for(std::chrono::milliseconds(sample % 5 * 7));
    }
    ::CloseHandle(file);
    ::DeleteFileW(scratch.c_str());
#else
    // The clock and the times of the Linux file side (profile_files.cpp in wine/).
    const auto clock_now = [] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    };
    const int file = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::runtime_error("cannot make a scratch file");
    for (int sample = 0; sample < samples; ++sample) {
        const std::int64_t before = clock_now();
        struct stat status {};
        if (::write(file, "x", 1) != 1 || ::fstat(file, &status) != 0)
            break;
        const std::int64_t after = clock_now();
        const std::int64_t modified =
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        worst = std::max({worst, before - modified, modified - after});
        std::this_thread::sleep_for(std::chrono::milliseconds(sample % 5 * 7));
    }
    ::close(file);
    ::unlink(scratch.c_str());
#endif
    return static_cast<double>(worst) / 1e6;
}

BesideRewriter store_beside_rewriter(const ChildProgram& child, const fs::path& folder,
                                     const RewriterPace& pace) {
    constexpr int kept_keys = 200;
    std::string text = "; rewritten in place\r\n[KEPT]\r\n";
    for (int key = 0; key < kept_keys; ++key)
        text += key_name("k", key) + "=" + kept_value(key) + "\r\n";
    write_whole(folder / file_name, text + "[THEIRS]\r\nround=0\r\n");

    Child rewriter(child, {"rewrite", argument_of(folder), std::to_string(pace.rounds),
                           std::to_string(pace.pause_ms), std::to_string(pace.gap_ms)});
    Child store_writer(child, keys_arguments(folder, "S", pace.store_writes, pace.store_pause_ms, kept_keys));
    if (!rewriter.ready() || !store_writer.ready())
        throw std::runtime_error("the writers did not start");
    rewriter.go();
    store_writer.go();
    BesideRewriter result;
    result.kept_keys = kept_keys;
    const auto store_writes = writes_in(store_writer.output(), &result.torn_reads);
    std::istringstream summary(rewriter.output());
    std::string word;
    long long longest_gap_us = 0;
    summary >> word >> result.rewriter_rounds >> word >> result.rewriter_lost >> word >> longest_gap_us;
    result.longest_rewrite_gap_ms = static_cast<double>(longest_gap_us) / 1000;
    rewriter.wait();
    store_writer.wait();
    const platform::ProfileStore store(folder);
    for (int key = 0; key < kept_keys; ++key)
        result.kept_keys_lost += store.get(file_name, "KEPT", key_name("k", key)) != kept_value(key);
    result.store = count(store_writes, {}, store, "S");
    return result;
}

Looks looks_while_writing(const ChildProgram& child, const fs::path& folder, int writes, long looks) {
    platform::ProfileStore(folder).write(file_name, "SAVE", "AUTO", "NO");
    const fs::path file = folder / file_name;
    Child writer(child, keys_arguments(folder, "L", writes));
    if (!writer.ready())
        throw std::runtime_error("the writer did not start");
    writer.go();
    // Its log is read meanwhile, so that a full pipe never keeps it from ending.
    std::atomic<bool> writing{true};
    std::string log;
    std::thread reader([&] {
        log = writer.output();
        writing = false;
    });
    Looks result;
    while (writing || result.looks < looks) {
        ++result.looks;
        result.absent += !file_exists(file);
    }
    reader.join();
    writer.wait();
    result.writer = count(writes_in(log), {}, platform::ProfileStore(folder), "L");
    return result;
}

Kills kill_writers(const ChildProgram& child, const fs::path& folder, int kills, unsigned seed,
                   RoundWrites writes) {
    const bool by_the_editor = writes == RoundWrites::CourseEditorOk;
    // The file a round leaves, the crash profile's or the editor's (its rounds all the same).
    const auto bytes_of = [&](const Rounds& rounds) {
        return by_the_editor ? editor_profile_bytes(rounds[0]) : crash_file_bytes(rounds);
    };
    write_whole(folder / file_name, bytes_of({0, 0, 0, 0}));
    const platform::ProfileStore store(folder);
    std::mt19937 random(seed);
    // A round of writes takes a few milliseconds (several times as long under Wine, where every
    // call is a few round trips to its server); the kills land anywhere in the first rounds. On a
    // busy machine a flush can take a hundred times as long: a kill that came before the writer
    // finished a round lets the next come later (up to a second), one that came after a round
    // lets it come sooner again.
#ifdef _WIN32
    const int first_longest_delay_us = 16000;
#else
    const int first_longest_delay_us = 4000;
#endif
    int longest_delay_us = first_longest_delay_us;
    Kills result;
    int previous = 0;
    Rounds previous_rounds{};
    for (int kill = 0; kill < kills; ++kill) {
        unsigned long writer_pid = 0;
        {
            std::vector<std::string> arguments{by_the_editor ? "editor" : "rounds", argument_of(folder)};
            if (writes == RoundWrites::InTransactions)
                arguments.push_back("transaction");
            Child writer(child, arguments);
            if (!writer.ready()) {
                ++result.not_ready;
                continue;
            }
            writer_pid = writer.pid();
            std::uniform_int_distribution<int> delay_us(0, longest_delay_us);
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            writer.kill();
        }
        ++result.kills;
        if (!file_exists(folder / file_name)) {
            ++result.file_missing;
            write_whole(folder / file_name, bytes_of(previous_rounds));
            continue;
        }
        Rounds rounds{};
        std::optional<int> completed;
        if (by_the_editor) {
            // The editor's OK is one action: its eleven codes of one round, or torn.
            completed = editor_round_in(store);
            rounds.fill(completed.value_or(0));
        } else {
            bool whole = true;
            for (std::size_t i = 0; i < rounds.size(); ++i) {
                const auto round = round_of(store.get(file_name, entries[i].section, entries[i].key));
                whole = whole && round.has_value();
                rounds[i] = round.value_or(0);
            }
            // A round written as one transaction is in every key or in none.
            const bool one_round =
                std::all_of(rounds.begin(), rounds.end(), [&](int round) { return round == rounds[0]; });
            completed = !whole || (writes == RoundWrites::InTransactions && !one_round)
                            ? std::nullopt
                            : completed_round(rounds);
        }
        if (!completed || read_whole(folder / file_name) != bytes_of(rounds)) {
            ++result.torn;
            write_whole(folder / file_name, bytes_of(previous_rounds));
            continue;
        }
        if (*completed < previous)
            ++result.finished_write_lost;
        previous = *completed;
        result.kills_after_a_write += rounds != previous_rounds;
        longest_delay_us = rounds == previous_rounds
                               ? std::min(longest_delay_us * 3 / 2, 1'000'000)
                               : std::max(longest_delay_us * 2 / 3, first_longest_delay_us);
        previous_rounds = rounds;

        // A writer killed between creating its temporary file and renaming it leaves that file
        // behind, named after it; the next start of the program removes it.
        const std::string own_prefix = std::string(".") + file_name + "." + std::to_string(writer_pid) + ".";
        for (const std::string& name : files_besides_the_profile(folder)) {
            ++result.temporaries_left_by_kills;
            result.temporaries_not_named_after_the_writer += !name.starts_with(own_prefix);
        }
        const platform::ProfileStore next_start(folder);
        result.temporaries_after_next_start += static_cast<int>(files_besides_the_profile(folder).size());
        for (const std::string& name : files_besides_the_profile(folder))
            fs::remove(folder / name);
    }
    return result;
}

LargeFile large_file(const fs::path& folder, std::uint64_t bytes) {
    const fs::path file = folder / file_name;
    write_whole(file, "[SAVE]\r\nAUTO=YES\r\n");
    fs::resize_file(file, bytes);
    const auto written = fs::last_write_time(file);
    LargeFile result;
    platform::ProfileStore store(folder);
    auto start = Clock::now();
    result.get_empty = store.get(file_name, "SAVE", "AUTO").empty();
    result.get_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    result.write_refused = !store.write(file_name, "SAVE", "AUTO", "NO");
    result.write_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.untouched = fs::file_size(file) == bytes && fs::last_write_time(file) == written &&
                       files_besides_the_profile(folder).empty();
    return result;
}

} // namespace profile_scenarios
