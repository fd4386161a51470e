#include "platform/profile_store/profile_file_rules.h"

#include <algorithm>
#include <charconv>

namespace platform::profile_files {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_length = 6;
constexpr std::int64_t second = 1'000'000'000;

// By the time of the last change to the bytes: a change of status alone (its mode, say) leaves
// them as they were.
bool is_recent(const FileStamp& stamp, std::int64_t now) {
    // Two seconds are far beyond the time any profile's write takes; a file system that keeps
    // whole seconds only (or two, as FAT does) rounds the times down by up to that much more.
    const std::int64_t window = stamp.modified % second == 0 ? 4 * second : 2 * second;
    return stamp.modified > now - window;
}

} // namespace

std::chrono::microseconds retry_pause(int attempt) {
    return std::chrono::microseconds(std::min(50 << std::min(attempt, 8), 8000));
}

char* FileBytes::make_room(std::size_t capacity) {
    if (capacity > m_capacity) {
        m_data.reset(); // before the new room is made, so that both are never held at once
        m_data = std::make_unique_for_overwrite<char[]>(capacity);
        m_capacity = capacity;
    }
    m_size = 0;
    return m_data.get();
}

ReadCheck check_read(const FileStamp& stamp, std::size_t bytes_read, std::int64_t opened) {
    if (bytes_read != stamp.size)
        return ReadCheck::Changing;
    // A time ahead of the clock (another machine's) tells nothing of when it was written.
    constexpr std::int64_t quiet = std::chrono::nanoseconds(quiet_period).count();
    if (stamp.modified == stamp.changed && stamp.modified > opened - quiet &&
        stamp.modified <= opened + quiet)
        return ReadCheck::Rewriting;
    return is_recent(stamp, opened) ? ReadCheck::Recent : ReadCheck::Settled;
}

std::chrono::nanoseconds quiet_wait(const FileStamp& stamp, std::int64_t now) {
    using std::chrono::milliseconds;
    const std::chrono::nanoseconds left(stamp.modified + std::chrono::nanoseconds(quiet_period).count() -
                                        now);
    if (left <= std::chrono::nanoseconds(0))
        return std::chrono::nanoseconds(0);
    // In whole milliseconds, and one more: under Windows and Wine a sleep of less than a
    // millisecond ends at once, so that a wait for the last fraction of the period would end
    // before it, again and again, until the waits allowed were spent on a file nobody touched.
    return std::min<std::chrono::nanoseconds>(std::chrono::ceil<milliseconds>(left) + milliseconds(1),
                                              quiet_period + milliseconds(1));
}

std::int64_t marked_write_time(std::int64_t modified, std::int64_t tick) {
    return modified - tick;
}

bool may_be_filling(std::size_t size) {
    // 4096 bytes, the smallest page size; larger pages are multiples of it.
    return size % 4096 == 0;
}

std::string temporary_name(std::string_view file_name, unsigned long process_id, std::uint64_t random) {
    std::string name = ".";
    name += file_name;
    name += '.';
    name += std::to_string(process_id);
    name += '.';
    for (std::size_t i = 0; i < random_length; ++i, random /= alphabet.size())
        name += alphabet[random % alphabet.size()];
    return name;
}

std::optional<unsigned long> temporary_owner(std::string_view entry_name) {
    if (!entry_name.starts_with('.') || entry_name.size() < random_length + 4)
        return std::nullopt;
    const std::string_view random = entry_name.substr(entry_name.size() - random_length);
    if (random.find_first_not_of(alphabet) != std::string_view::npos ||
        entry_name[entry_name.size() - random_length - 1] != '.')
        return std::nullopt;
    const std::string_view rest = entry_name.substr(1, entry_name.size() - random_length - 2);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
        return std::nullopt;
    unsigned long process_id = 0;
    const std::string_view digits = rest.substr(dot + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process_id);
    if (error != std::errc() || end != digits.data() + digits.size() || process_id == 0)
        return std::nullopt;
    return process_id;
}

} // namespace platform::profile_files
