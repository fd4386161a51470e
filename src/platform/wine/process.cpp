#include "platform/wine/process.h"

#include "platform/error.h"
#include "platform/windows_image.h"
#include "platform/windows_path.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/starter/protocol.h"
#include "platform/wine/wine_32bit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::wine {
namespace {

namespace fs = std::filesystem;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (true) {
        while (i < size && is_blank(text[i]))
            ++i;
        if (i == size)
            return arguments;
        std::string argument;
        bool quoted = false;
        while (i < size && (quoted || !is_blank(text[i]))) {
            if (text[i] == '\\') {
                std::size_t backslashes = 0;
                for (; i < size && text[i] == '\\'; ++i)
                    ++backslashes;
                if (i < size && text[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (text[i] == '"') {
                if (quoted && i + 1 < size && text[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::string file_name_of(std::string_view windows_path) {
    const std::size_t slash = windows_path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? windows_path : windows_path.substr(slash + 1));
}

std::string cause_of(int error_number) {
    std::string cause;
    switch (error_number) {
    case EAGAIN:
        cause = "プロセスの数が上限に達しています";
        break;
    case ENOMEM:
        cause = "メモリが足りません";
        break;
    case EACCES:
    case EPERM:
        cause = "実行する権限がありません";
        break;
    case ENOENT:
        cause = "実行に必要なファイルが見つかりません";
        break;
    case ENOEXEC:
        cause = "実行できる形式のファイルではありません";
        break;
    case E2BIG:
        cause = "引数と環境変数が長すぎます";
        break;
    case ETXTBSY:
        cause = "ファイルが書き込み中のため実行できません";
        break;
    case ENAMETOOLONG:
        cause = "パスが長すぎます";
        break;
    case ELOOP:
        cause = "シンボリックリンクが多すぎます";
        break;
    case EMFILE:
    case ENFILE:
        cause = "開いているファイルが多すぎます";
        break;
    default:
        cause = "システムが起動を拒否しました";
        break;
    }
    return cause + "（エラー番号 " + std::to_string(error_number) + "）";
}

Error start_failed(std::string_view program, std::string_view cause) {
    return Error(ErrorNumber::ProcessStartFailed,
                 std::string(program) + " を起動できませんでした。" + std::string(cause) + "。");
}

// The user's environment, with WINEPREFIX naming the prefix the program works in.
std::vector<std::string> child_environment(const fs::path& prefix) {
    constexpr std::string_view name = "WINEPREFIX=";
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::string_view(*entry).substr(0, name.size()) != name)
            environment.emplace_back(*entry);
    }
    std::error_code error;
    fs::path absolute = fs::absolute(prefix, error);
    environment.push_back(std::string(name) + (error ? prefix : absolute).lexically_normal().string());
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool is_executable_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_on_path(std::string_view name) {
    // A name with a slash is a path, as in a shell.
    if (name.find('/') != std::string_view::npos)
        return is_executable_file(name) ? std::optional<fs::path>(name) : std::nullopt;
    std::string folders;
    if (const char* path = std::getenv("PATH"))
        folders = path;
    else if (const std::size_t size = ::confstr(_CS_PATH, nullptr, 0); size > 0) {
        folders.resize(size);
        ::confstr(_CS_PATH, folders.data(), size);
        folders.resize(size - 1);
    }
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (is_executable_file(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// A thread of its own waits for this one child, so that the child leaves no zombie and no
// caller ever blocks; other children of the program are left to whoever started them.
void reap_when_done(pid_t child) {
    try {
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the program ends.
    }
}

// What posix_spawn gives: the child, or the error of the exec, which glibc reports here and
// not as an exit status of the child.
struct Spawned {
    int error = 0;
    pid_t child = 0;
};

// The child's standard output is `output` when one is given, this process's otherwise.
Spawned spawn(const fs::path& file, std::vector<std::string> arguments, std::vector<std::string>& environment,
              int output = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors this program holds (its windows' connection, open files) are no business of
    // the started program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // Signals this program blocks or ignores stay its own.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);
    Spawned spawned;
    spawned.error =
        ::posix_spawn(&spawned.child, file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// The wine program ($WINE, else `wine` on PATH); throws when there is none. It runs with this
// path as its argv[0], as a shell runs it: Wine starts itself again by the name in argv[0], so
// "wine" there would turn a 64-bit loader named in WINE into Wine's 32-bit one.
fs::path find_wine(std::string_view program) {
    const std::string wine_name = wine_program(process_environment);
    if (const std::optional<fs::path> wine = find_on_path(wine_name))
        return *wine;
    const std::string why =
        wine_name == "wine" ? "PATH に wine がありません" : "環境変数 WINE の指すプログラムがありません";
    throw start_failed(program,
                       "Windows のプログラムを動かす " + wine_name + " が見つかりません（" + why + "）");
}

// A file descriptor closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The child's wait status once it has ended; std::nullopt when it runs past `patience` (or was
// reaped by someone else).
std::optional<int> wait_status_within(pid_t child, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        if (ended == -1 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What is in the pipe now; the writer has ended, so nothing more is to come from it.
std::string read_available(int fd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t size = ::read(fd, buffer, sizeof buffer);
        if (size > 0)
            text.append(buffer, static_cast<std::size_t>(size));
        else if (size == 0 || errno != EINTR)
            return text;
    }
}

// The starter's report (the Windows error number or the exit status of a program Windows could
// not load, a line end, Windows' own text) as the Windows build words the failure: the text with
// the program in place of its "%1", then the number.
std::optional<Error> refusal_in_report(std::string_view report, std::string_view program) {
    const std::size_t line_end = report.find('\n');
    const std::string_view number = report.substr(0, line_end);
    const bool exit_status = number.starts_with("0x");
    if (line_end == std::string_view::npos || number.size() <= (exit_status ? 2u : 0u) ||
        number.find_first_not_of(exit_status ? "0123456789ABCDEF" : "0123456789", exit_status ? 2 : 0) !=
            std::string_view::npos)
        return std::nullopt;
    std::string text(report.substr(line_end + 1));
    if (text.empty())
        text = "Windows が起動を拒否しました。";
    if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
        text.replace(insert, 2, program);
    return Error(ErrorNumber::ProcessStartFailed, std::string(program) + " を起動できませんでした。" + text +
                                                      (exit_status ? "（終了コード " : "（エラー番号 ") +
                                                      std::string(number) + "）");
}

// What the headers of a regular file of this machine say of the image in it.
ProgramImage image_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return read_program_image([&in](std::uint64_t offset, std::size_t length) {
        std::string bytes(length, '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        bytes.resize(in ? length : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        return bytes;
    });
}

std::string describe_wait_status(int status) {
    if (WIFSIGNALED(status))
        return "シグナル " + std::to_string(WTERMSIG(status));
    return "終了コード " + std::to_string(WEXITSTATUS(status));
}

// Long enough for Wine to start its server and set up a prefix used for the first time; a
// starter that has not answered by then is left running and the start taken as made.
constexpr std::chrono::seconds starter_patience{30};

// Through the starter: Windows itself starts the program and hands it the line unchanged.
void start_through_starter(const PrefixDrives& prefix, const fs::path& starter, const fs::path& wine,
                           std::string_view windows_program, std::string_view command_line) {
    const std::string program = file_name_of(windows_program);
    std::vector<std::string> environment = child_environment(prefix.prefix());

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw start_failed(program, cause_of(errno));
    const Descriptor report(ends[0]);
    Descriptor report_writer(ends[1]);
    ::fcntl(report.get(), F_SETFL, O_NONBLOCK);
    const Spawned spawned = spawn(
        wine,
        {wine.string(), starter.string(), starter::to_hex(windows_program), starter::to_hex(command_line)},
        environment, report_writer.get());
    report_writer.reset();
    if (spawned.error != 0)
        throw start_failed(program, "wine を実行できません。" + cause_of(spawned.error));

    const std::optional<int> status = wait_status_within(spawned.child, starter_patience);
    if (!status) {
        reap_when_done(spawned.child);
        return;
    }
    if (WIFEXITED(*status)) {
        switch (static_cast<starter::Outcome>(WEXITSTATUS(*status))) {
        case starter::Outcome::Started:
            return;
        case starter::Outcome::NotFound:
            throw file_not_found();
        case starter::Outcome::Failed:
            if (std::optional<Error> refusal = refusal_in_report(read_available(report.get()), program))
                throw std::move(*refusal);
            break;
        }
    }
    // Wine itself failed: the starter never ran, or ended without its answer.
    throw start_failed(program, "wine が " + std::string(starter::file_name) + " を実行できませんでした（" +
                                    describe_wait_status(*status) + "）");
}

} // namespace

std::vector<std::string> arguments_after_program(std::string_view command_line, std::string_view program) {
    while (!command_line.empty() && is_blank(command_line.front()))
        command_line.remove_prefix(1);
    const std::string quoted = "\"" + std::string(program) + "\"";
    std::size_t rest = 0;
    const auto ends_word = [&](std::size_t end) {
        return end == command_line.size() || is_blank(command_line[end]);
    };
    if (!program.empty() && command_line.starts_with(program) && ends_word(program.size()))
        rest = program.size();
    else if (command_line.starts_with(quoted))
        rest = quoted.size();
    else if (command_line.starts_with('"'))
        rest = std::min(command_line.find('"', 1), command_line.size() - 1) + 1;
    else
        rest = std::min(command_line.find_first_of(" \t"), command_line.size());
    return split_arguments(command_line.substr(rest));
}

void start_program(const PrefixDrives& prefix, const std::optional<fs::path>& starter,
                   std::string_view windows_program, std::string_view command_line) {
    const std::optional<fs::path> host = prefix.to_host(windows_program);
    std::error_code error;
    const bool found = host && fs::is_regular_file(*host, error);
    // With the starter, Windows decides whether there is a program (a path this host cannot map,
    // such as one without a drive, it completes itself); without wine to run it, a program not
    // found here is simply not there.
    if (!found && (!starter || !find_on_path(wine_program(process_environment))))
        throw file_not_found();

    const std::string program = file_name_of(windows_program);
    const std::vector<std::string> program_arguments = arguments_after_program(command_line, windows_program);
    std::vector<std::string> environment = child_environment(prefix.prefix());
    // A program of this host itself (a stand-in for the terminal) runs as it is.
    if (found && ::access(host->c_str(), X_OK) == 0) {
        std::vector<std::string> arguments{host->string()};
        arguments.insert(arguments.end(), program_arguments.begin(), program_arguments.end());
        const Spawned spawned = spawn(*host, std::move(arguments), environment);
        if (spawned.error == 0) {
            reap_when_done(spawned.child);
            return;
        }
        // A Windows program: executable as far as the file's mode goes, but no host format
        // (ENOEXEC), or on a folder mounted without exec rights (EACCES). Wine runs it.
        if (spawned.error != ENOEXEC && spawned.error != EACCES)
            throw start_failed(program, cause_of(spawned.error));
    }

    const fs::path wine = find_wine(program);
    // A 32-bit program where this Wine or this prefix has no 32-bit side would die at once, its
    // reason printed where nobody looks: say what is missing instead, and start nothing.
    if (found && image_of(*host).kind == ProgramImage::Kind::Bits32) {
        if (std::optional<std::string> why = why_32bit_cannot_run(program, wine, prefix.prefix()))
            throw start_failed(program, *why);
    }
    if (starter) {
        start_through_starter(prefix, *starter, wine, windows_program, command_line);
        return;
    }
    std::vector<std::string> arguments{
        wine.string(), normalised_windows_path(windows_program).value_or(std::string(windows_program))};
    arguments.insert(arguments.end(), program_arguments.begin(), program_arguments.end());
    const Spawned spawned = spawn(wine, std::move(arguments), environment);
    if (spawned.error != 0)
        throw start_failed(program, "wine を実行できません。" + cause_of(spawned.error));
    reap_when_done(spawned.child);
}

} // namespace platform::wine
