#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What every host's file side of the profile store shares (see profile_files.h): the bounds, the
// storage a file is read into, when a read can be trusted, and the names of temporary files.
// No file access here.
namespace platform::profile_files {

// Far above any real profile: a larger file reads as empty and is never replaced, instead of
// filling the memory (a link to a device that never ends is refused before that, as no regular file).
inline constexpr std::uint64_t max_file_bytes = 64ull << 20;

// How often a read is made again while the file keeps changing, and a write while another
// writer changed the file between its read and its rename. Beyond that the read fails.
inline constexpr int max_read_attempts = 40;
inline constexpr int max_write_attempts = 40;

// The pause before attempt `attempt` (1 and up) of a read or a write: short at first, then
// growing, so that a writer in the middle of its rewrite gets time to end it. The pauses of all
// the read attempts add up to about a quarter of a second.
std::chrono::microseconds retry_pause(int attempt);

// A file's bytes, in storage that is not zero-filled first: a large profile costs one copy.
class FileBytes {
public:
    // Room for at least `capacity` bytes; what was held is dropped.
    char* make_room(std::size_t capacity);
    void set_size(std::size_t size) { m_size = size; }
    std::size_t capacity() const { return m_capacity; }
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// What a file is read into first, before its size is known: a profile is a few kilobytes, so
// that most files take one read and one look at their status.
inline constexpr std::size_t first_read_bytes = 16384;

// What tells one file from another, and a file that changed from one that did not. Times in
// nanoseconds since 1970.
struct FileStamp {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

enum class ReadCheck {
    Settled,  // the bytes read are the file's, whole
    Changing, // it changed while being read: read it again, later
    // Its bytes changed less than quiet_period ago, and nothing but a write touched it since: a
    // writer rewriting it in place may be paused in the middle (between its truncation and its
    // write, or between two writes). Read it again once the period is over (quiet_wait).
    Rewriting,
    // Unchanged as far as its stamp tells, but changed so shortly before that a rewrite may
    // still be going on without moving its times (a file's times move when a write begins,
    // and coarsely): read it again under the writers' lock, and a second time to compare.
    Recent,
};

// How long a file's bytes must have stayed unchanged before a read of them counts as whole. A
// writer that rewrites a file in place in several writes leaves it half written between them;
// on a busy machine the pause can last tens of milliseconds.
inline constexpr std::chrono::milliseconds quiet_period{100};
// How many times a read waits for the file to become quiet: a file rewritten again and again
// for longer than that is never read (a write to it is refused), rather than read half written.
inline constexpr int max_quiet_waits = 10;

// `stamp`: the file's, taken after the read; `opened`: the coarse clock (real time) just before
// the file was opened. Any write after that moment would have moved the file's times to it or
// later, so times older than that by a margin mean that nothing wrote the file while it was
// read, provided it holds the bytes read; the margin also covers a long write begun before.
// A writer of this store marks the file it wrote (mark_written), so that it never reads as
// Rewriting: it was complete before it took its name.
ReadCheck check_read(const FileStamp& stamp, std::size_t bytes_read, std::int64_t opened);

// How long a read found Rewriting at `now` waits before it reads the file again: until its bytes
// are quiet_period old, in whole milliseconds and one more (no sleep is shorter on every host),
// at most that period and the millisecond; nothing once they are.
std::chrono::nanoseconds quiet_wait(const FileStamp& stamp, std::int64_t now);

// The write time a writer gives the file it has just written: one `tick` (the file system's
// time resolution) before the time the file has, so that its time of change, which setting it
// moves to now, is later than its write time. A write or a truncation sets both to one time.
std::int64_t marked_write_time(std::int64_t modified, std::int64_t tick);

// How often a write that finds no file looks again, under the writers' lock, before it starts the
// file from nothing: a file another program replaces by deleting it first is gone for a moment only.
inline constexpr int missing_looks = 3;

// Whether a recent file of this size may be one that a writer is still filling: a writer that
// truncates the file first and writes it in one go lets it grow a memory page at a time, and
// may pause between pages, or between the truncation and the write, while the disk or a busy
// machine keeps it waiting, times unmoved. A file of such a size (and so an empty one) is read
// again, filling_attempts times, for about a tenth of a second, before it is taken as whole.
bool may_be_filling(std::size_t size);
inline constexpr int filling_attempts = 18;

// ".NAME.PID.xxxxxx" beside the file NAME: hidden, unique among concurrent writers, and telling
// which process made it. `random` gives the six characters.
std::string temporary_name(std::string_view file_name, unsigned long process_id, std::uint64_t random);
// The process that made a temporary file of that name; std::nullopt when it is none.
std::optional<unsigned long> temporary_owner(std::string_view entry_name);

} // namespace platform::profile_files
