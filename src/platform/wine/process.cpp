#include "platform/wine/process.h"

#include "platform/error.h"
#include "platform/windows_path.h"
#include "platform/wine/prefix_search.h"
#include "platform/wine/wine_host.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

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

bool names_file(const WineHost& prefix, std::string_view windows_path) {
    std::error_code error;
    const std::optional<fs::path> host = prefix.to_host(windows_path);
    return host && fs::is_regular_file(*host, error);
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

// posix_spawn's result: 0, or the error of the exec, which glibc reports here and not as an
// exit status of the child.
int spawn(const fs::path& file, std::vector<std::string> arguments, std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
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
    pid_t child = 0;
    const int result = ::posix_spawn(&child, file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result == 0)
        reap_when_done(child);
    return result;
}

} // namespace

ParsedCommandLine split_command_line(const WineHost& prefix, std::string_view command_line) {
    while (!command_line.empty() && is_blank(command_line.front()))
        command_line.remove_prefix(1);

    ParsedCommandLine parsed;
    std::size_t rest = 0;
    if (!command_line.empty() && command_line.front() == '"') {
        const std::size_t close = command_line.find('"', 1);
        parsed.program =
            std::string(command_line.substr(1, close == std::string_view::npos ? close : close - 1));
        rest = close == std::string_view::npos ? command_line.size() : close + 1;
    } else {
        rest = command_line.find_first_of(" \t");
        if (rest == std::string_view::npos)
            rest = command_line.size();
        for (std::size_t end = rest; end <= command_line.size(); ++end) {
            const bool ends_word = end == command_line.size() || is_blank(command_line[end]);
            if (end > 0 && ends_word && !is_blank(command_line[end - 1]) &&
                names_file(prefix, command_line.substr(0, end))) {
                rest = end;
                break;
            }
        }
        parsed.program = std::string(command_line.substr(0, rest));
    }
    parsed.arguments = split_arguments(command_line.substr(rest));
    return parsed;
}

void start_command_line(const WineHost& prefix, std::string_view command_line) {
    const ParsedCommandLine parsed = split_command_line(prefix, command_line);
    const std::optional<fs::path> host = prefix.to_host(parsed.program);
    std::error_code error;
    if (!host || !fs::is_regular_file(*host, error))
        throw file_not_found();

    const std::string program = file_name_of(parsed.program);
    std::vector<std::string> environment = child_environment(prefix.prefix());
    if (::access(host->c_str(), X_OK) == 0) {
        std::vector<std::string> arguments{host->string()};
        arguments.insert(arguments.end(), parsed.arguments.begin(), parsed.arguments.end());
        const int result = spawn(*host, std::move(arguments), environment);
        if (result == 0)
            return;
        // A Windows program: executable as far as the file's mode goes, but no host format
        // (ENOEXEC), or on a folder mounted without exec rights (EACCES). Wine runs it.
        if (result != ENOEXEC && result != EACCES)
            throw start_failed(program, cause_of(result));
    }

    const std::string wine_name = wine::wine_program(wine::process_environment);
    const std::optional<fs::path> wine = find_on_path(wine_name);
    if (!wine) {
        const std::string why =
            wine_name == "wine" ? "PATH に wine がありません" : "環境変数 WINE の指すプログラムがありません";
        throw start_failed(program,
                           "Windows のプログラムを動かす " + wine_name + " が見つかりません（" + why + "）");
    }
    std::vector<std::string> arguments{"wine",
                                       normalised_windows_path(parsed.program).value_or(parsed.program)};
    arguments.insert(arguments.end(), parsed.arguments.begin(), parsed.arguments.end());
    if (const int result = spawn(*wine, std::move(arguments), environment); result != 0)
        throw start_failed(program, "wine を実行できません。" + cause_of(result));
}

} // namespace platform::wine
