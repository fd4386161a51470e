// The profile store over real files, under the same inputs as fuzz_profile (profile_input.h):
// every call is made through a ProfileStore on a scratch file in a private folder and checked
// against the format functions on the converted names, then the same calls through one
// ProfileTransaction on the same file, which must leave the bytes the single writes left and
// read what they read; a last write made where it cannot be made (the header byte: (h >> 3) % 3
// read-only file, read-only folder, missing folder) must fail and leave the file and folder as
// they were. Each input costs file writes that reach the disk, so this target runs slower than
// fuzz_profile and has a budget of its own.

#include "fuzz_support.h"
#include "profile_input.h"
#include "reference_profile.h"

#include "platform/encoding.h"
#include "platform/profile_store/profile_file.h"
#include "platform/profile_store/profile_text.h"
#include "platform/profile_store/profile_utf16.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace racefeed_fuzz;

constexpr std::string_view profile_name = "RACEFEED.INI";

enum class FailingWrite { ReadOnlyFile, ReadOnlyFolder, MissingFolder };

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

ino_t inode_of(const fs::path& path) {
    struct stat status {};
    require(::stat(path.c_str(), &status) == 0, "the profile file vanished", [&] { return path.string(); });
    return status.st_ino;
}

// What the store hands the format functions and makes of their result: names and values pass
// through code page 932, as the narrow profile functions take them, and on to UTF-16LE for a
// UTF-16LE file; a value read comes back through code page 932, cut to the result buffer.
class StoreEdge {
public:
    std::string to_file(Encoding encoding, std::string_view utf8) {
        std::string cp932 = m_converter.to_cp932(utf8);
        return encoding == Encoding::Utf16 ? platform::utf8_to_utf16le(m_converter.to_utf8(cp932)) : cp932;
    }
    std::string from_file(Encoding encoding, std::string_view value) {
        if (encoding == Encoding::Cp932)
            return m_converter.to_utf8(value);
        return m_converter.to_utf8(
            platform::cut_to_result_buffer(m_converter.to_cp932(platform::utf16le_to_utf8(value))));
    }
    // Whether a value survives code page 932, so that it reads back as written.
    bool survives(std::string_view utf8) { return m_converter.to_utf8(m_converter.to_cp932(utf8)) == utf8; }

private:
    platform::Cp932Converter m_converter;
};

// The same calls through the store, on a real file: what it writes and reads is what the
// functions above give for the converted names, and a write that fails leaves the file as it was.
void check_store(const racefeed_fuzz::ScratchFolder& scratch, std::string_view file,
                 const std::vector<Call>& calls, FailingWrite failing) {
    const fs::path folder = scratch.path();
    const fs::path path = folder / profile_name;
    racefeed_fuzz::write_file(path, file);
    racefeed_fuzz::make_old(path);
    platform::ProfileStore store(folder);
    StoreEdge edge;
    std::string current(file);
    // What each call answered, for the transaction below.
    std::vector<std::string> gets;
    std::vector<bool> writes;

    for (const Call& call : calls) {
        const Encoding encoding = encoding_of(current);
        const std::string section = edge.to_file(encoding, call.section.utf8);
        const std::string key = edge.to_file(encoding, call.key.utf8);
        if (!call.write) {
            const std::string expected =
                edge.from_file(encoding, read_tight(encoding, current, section, key));
            const std::string actual = store.get(profile_name, call.section.utf8, call.key.utf8);
            require(actual == expected, "the store reads another value than the file holds",
                    [&] { return describe(current, call) + compared(expected, actual); });
            require(racefeed_fuzz::is_valid_utf8(actual), "the store read text that is not UTF-8",
                    [&] { return describe(current, call) + escaped(actual); });
            gets.push_back(actual);
            continue;
        }
        const std::string value = edge.to_file(encoding, call.value.utf8);
        const auto expected = write_tight(encoding, current, section, key, value);
        const ino_t inode = inode_of(path);
        const bool written =
            static_cast<bool>(store.write(profile_name, call.section.utf8, call.key.utf8, call.value.utf8));
        writes.push_back(written);
        require(written == expected.has_value(),
                written ? "the store made a refused write" : "a store write failed",
                [&] { return describe(current, call); });
        const std::string on_disk = racefeed_fuzz::read_file(path);
        require(on_disk == expected.value_or(current), "the store wrote other bytes than the writer gives",
                [&] { return describe(current, call) + compared(expected.value_or(current), on_disk); });
        if (written && *expected == current)
            require(inode_of(path) == inode, "an unchanging write replaced the file",
                    [&] { return describe(current, call); });
        if (written) {
            current = *expected;
            if (edge.survives(call.value.utf8)) {
                const std::string as_read =
                    edge.from_file(encoding, reference_value_as_read(encoding, value));
                const std::string read = store.get(profile_name, call.section.utf8, call.key.utf8);
                require(read == as_read, "the store reads back another value",
                        [&] { return describe(current, call) + compared(as_read, read); });
            }
        }
    }

    // The same calls as one transaction on the file as it was: each answers as it did, and the
    // file ends as the single writes left it, written once if at all.
    const std::string after_single_writes = current;
    racefeed_fuzz::write_file(path, file);
    racefeed_fuzz::make_old(path);
    const ino_t inode = inode_of(path);
    platform::ProfileTransaction transaction(store, profile_name);
    const platform::FileResult ran = transaction.run([&] {
        std::size_t get = 0, write = 0;
        for (const Call& call : calls) {
            if (!call.write) {
                const std::string value = transaction.get(call.section.utf8, call.key.utf8);
                require(value == gets[get++], "a transaction reads another value than the store",
                        [&] { return describe(file, call) + compared(gets[get - 1], value); });
                continue;
            }
            const bool written =
                static_cast<bool>(transaction.write(call.section.utf8, call.key.utf8, call.value.utf8));
            require(written == writes[write++],
                    "a transaction's write succeeds where the store's did not, or fails",
                    [&] { return describe(file, call); });
        }
        require(racefeed_fuzz::read_file(path) == file, "a transaction wrote before its end");
    });
    require(static_cast<bool>(ran), "a transaction on a readable, writable file failed");
    const std::string after_transaction = racefeed_fuzz::read_file(path);
    require(after_transaction == after_single_writes, "a transaction left other bytes than the single writes",
            [&] { return compared(after_single_writes, after_transaction); });
    if (after_transaction == file)
        require(inode_of(path) == inode, "a transaction that changed nothing replaced the file");

    // A write that would change the file, made where it cannot be made.
    const std::string probe_value = "changed " + std::to_string(current.size());
    const Encoding encoding = encoding_of(current);
    const auto probe = write_tight(encoding, current, edge.to_file(encoding, "RACEFEED_FUZZ"),
                                   edge.to_file(encoding, "probe"), edge.to_file(encoding, probe_value));
    if (probe && *probe != current) {
        bool written = false;
        switch (failing) {
        case FailingWrite::ReadOnlyFile:
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            written = static_cast<bool>(store.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value));
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            break;
        case FailingWrite::ReadOnlyFolder:
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            written = static_cast<bool>(store.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value));
            fs::permissions(folder, fs::perms::owner_all);
            break;
        case FailingWrite::MissingFolder: {
            platform::ProfileStore nowhere(folder / "missing");
            written = static_cast<bool>(nowhere.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value));
            break;
        }
        }
        require(!written, "a write that cannot be made reported success");
    }
    const std::string on_disk = racefeed_fuzz::read_file(path);
    require(on_disk == current, "a failed write changed the file",
            [&] { return compared(current, on_disk); });
    const auto left = entries(folder);
    require(left.size() == 1 && left.front() == profile_name, "a write left another file in the folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch("racefeed-fuzz-profile-store");
    const ProfileInput input =
        decode_profile_input(std::string_view(reinterpret_cast<const char*>(data), size));
    check_store(scratch, input.file, input.calls, static_cast<FailingWrite>((input.header >> 3) % 3));
    return 0;
}
