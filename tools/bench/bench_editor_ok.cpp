#include "bench_editor_ok.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bench {
namespace {

namespace fs = std::filesystem;

// The file's bytes, read as another program may read it while the program replaces it: on
// Windows shared for writing and deleting, so that the reader never holds up the rename.
std::string read_whole(const fs::path& path) {
#ifdef _WIN32
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char chunk[4096];
    DWORD count = 0;
    while (ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
        bytes.append(chunk, count);
    CloseHandle(file);
    return bytes;
#else
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
#endif
}

// What changes when a file is written or replaced: its times, size and, on Linux, its inode.
std::string stamp_of(const fs::path& path) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return {};
    return std::to_string(data.ftLastWriteTime.dwLowDateTime) + ":" +
           std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" + std::to_string(data.nFileSizeLow);
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_ino) + ":" + std::to_string(status.st_mtim.tv_nsec) + ":" +
           std::to_string(status.st_mtim.tv_sec) + ":" + std::to_string(status.st_size);
#endif
}

// The file as another program sees it, looked at without pause from a thread of its own: each
// version it showed and when it was first seen.
// A short pause between looks keeps a processor free for the program on a loaded machine; it is
// far below the times measured.
class FileWatch {
public:
    explicit FileWatch(fs::path path)
        : m_path(std::move(path)), m_stamp(stamp_of(m_path)), m_thread([this] { watch(); }) {}
    ~FileWatch() { stop(); }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The first moment the file held `bytes`; the end of time when it never did.
    Clock::time_point first_holding(const std::string& bytes) {
        stop();

        for (const auto& [when, seen] : m_versions)
            if (seen == bytes)
                return when;
        return Clock::time_point::max();
    }

private:
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // One look more once told to stop: a watcher the machine kept from its turn while the file
    // changed still sees its last version, late, as another program would.
    void watch() {
        for (bool last = false; !last;) {
            last = m_stop;
            if (std::string now = stamp_of(m_path); now != m_stamp) {
                const auto when = Clock::now();
                m_stamp = std::move(now);
                m_versions.emplace_back(when, read_whole(m_path));
            }
            if (!last)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    fs::path m_path;
    std::string m_stamp;
    std::vector<std::pair<Clock::time_point, std::string>> m_versions;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One durable replace done the plain way: a new file beside `file`, written, flushed, renamed
// over it.
void durable_replace(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = file.parent_path() / ".FLOOR.tmp";
#ifdef _WIN32
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool done = handle != INVALID_HANDLE_VALUE &&
                      WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                      FlushFileBuffers(handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    if (!done ||
        !MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw std::runtime_error("the floor's replace failed");
#else
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool done = descriptor >= 0 &&
                      ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                      ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!done || ::rename(temporary.c_str(), file.c_str()) != 0)
        throw std::runtime_error("the floor's replace failed");
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The median and the 95th percentile (nearest rank).
std::pair<double, double> median_and_p95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    return {median, values[std::clamp<std::size_t>(rank, 1, n) - 1]};
}

} // namespace

int run_editor_ok_rounds(const fs::path& profile, const EditorOk& editor, int rounds) {
    const fs::path floor_file = profile.parent_path() / "FLOOR.INI";
    std::vector<double> to_file, to_gone, floor;
    int unchanged = 0;
    const auto ok_round = [&] {
        const std::string before = read_whole(profile);
        Clock::time_point clicked{}, gone{};
        std::optional<FileWatch> watch;
        editor.open_changed_editor([&] {
            watch.emplace(profile);
            clicked = Clock::now();
            gone = editor.click_ok();
            return gone;
        });
        const std::string after = read_whole(profile);
        const auto held = watch->first_holding(after);

        unchanged += after == before || held == Clock::time_point::max();
        to_file.push_back(milliseconds(held - clicked));
        to_gone.push_back(milliseconds(gone - clicked));
    };
    const auto floor_round = [&] {
        const std::string bytes = read_whole(profile);
        const auto start = Clock::now();
        durable_replace(floor_file, bytes);
        floor.push_back(milliseconds(Clock::now() - start));
    };
    durable_replace(floor_file, read_whole(profile));
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ok_round();
            floor_round();
        } else {
            floor_round();
            ok_round();
        }
    }
    const auto [file_median, file_p95] = median_and_p95(to_file);
    const auto [gone_median, gone_p95] = median_and_p95(to_gone);
    const auto [floor_median, floor_p95] = median_and_p95(floor);
    std::printf("%d rounds, milliseconds: median / 95th percentile\n", rounds);
    std::printf("OK click to the file holding the new codes  %8.2f / %8.2f  (%.2fx / %.2fx the floor)\n",
                file_median, file_p95, file_median / floor_median, file_p95 / floor_p95);
    std::printf("OK click to the editor gone                 %8.2f / %8.2f\n", gone_median, gone_p95);
    std::printf("floor: one durable replace of the file      %8.2f / %8.2f\n", floor_median, floor_p95);
    if (unchanged > 0)
        std::printf("%d OK clicks left the file as it was\n", unchanged);
    return unchanged > 0 ? 1 : 0;
}

} // namespace bench
