// The profile reader and writer under hostile files and names, in memory.
//
// An input is a profile file's bytes (code page 932, or UTF-16LE after the mark FF FE), the
// marker "|CALLS|", then a few calls (profile_input.h):
//   header byte   used by fuzz_profile_store only (which replays the calls through the store)
//   per call      op byte: bit 0 write (else get), bit 1 blanks around the names, bit 2 ASCII
//                 case of the names flipped, bits 3-4 the value in blanks / "" / '', bit 5 the
//                 value five times over
//                 section, key and (writes) value: one byte choosing a word of the dictionary
//                 (profile_input.cpp), in the file's encoding; the last choice takes a length byte
//                 and that many bytes of the input, as they are
// Every call is checked against a plain reference model of the format; every write also for
// its shape, its read-back, its repetition and the other names' values, and the index of the
// sections against the reader for reads and for writes that change nothing.

#include "fuzz_support.h"
#include "profile_input.h"
#include "reference_profile.h"

#include "platform/profile_store/profile_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace reference = racefeed_fuzz::reference;
using namespace racefeed_fuzz;

// A version of the file the calls run over: its bytes, and the same in a block of their size.
struct FileVersion {
    explicit FileVersion(std::string file)
        : bytes(std::move(file)), tight(bytes), encoding(encoding_of(bytes)) {}
    std::string bytes;
    TightBytes tight;
    Encoding encoding;
};

Encoding other_than(Encoding encoding) {
    return encoding == Encoding::Utf16 ? Encoding::Cp932 : Encoding::Utf16;
}

std::string read_call(const FileVersion& file, const Call& call) {
    return read_in(file.encoding, file.tight.view(), call.tight_section->view(), call.tight_key->view());
}

std::string check_read(const FileVersion& file, const Call& call) {
    const std::string actual = read_call(file, call);
    const std::string expected = reference_read(file.encoding, file.bytes, in(call.section, file.encoding),
                                                in(call.key, file.encoding));
    require(actual == expected, "a read differs from the reading rules",
            [&] { return describe(file.bytes, call) + compared(expected, actual); });
    // Each encoding's functions leave the other's files alone (and look at nothing more).
    const Encoding other = other_than(file.encoding);
    require(read_in(other, file.tight.view(), in(call.section, other), in(call.key, other)).empty(),
            "a file was read in the other encoding", [&] { return describe(file.bytes, call); });
    return actual;
}

// Whether a key line written for these names is found again by them: not so for names that
// would be taken for other names or lines (a key holding '=', a section holding ']', ...).
bool names_read_back(std::string_view file, const Call& call) {
    const Encoding encoding = encoding_of(file);
    const std::string sentinel = encoding == Encoding::Utf16 ? utf16("\x01") : "\x01";
    const std::string& section = in(call.section, encoding);
    const std::string& key = in(call.key, encoding);
    const auto edit = reference_write(encoding, file, section, key, sentinel);
    return edit && reference_read(encoding, reference::applied(file, *edit), section, key) == sentinel;
}

// Returns the file after the write, or std::nullopt when the write was refused. `index` is of
// the file's bytes.
std::optional<FileVersion> check_write(const FileVersion& file, platform::ProfileIndex& index,
                                       const Call& call) {
    const Encoding encoding = file.encoding;
    const std::string_view bytes = file.bytes;
    const std::string& section = in(call.section, encoding);
    const std::string& key = in(call.key, encoding);
    const std::string& value = in(call.value, encoding);
    const auto actual_edit = edit_in(encoding, file.tight.view(), call.tight_section->view(),
                                     call.tight_key->view(), call.tight_value->view());
    const auto edit = reference_write(encoding, bytes, section, key, value);
    const Encoding other = other_than(encoding);
    require(!edit_in(other, file.tight.view(), in(call.section, other), in(call.key, other),
                     in(call.value, other)),
            "a file was written in the other encoding", [&] { return describe(bytes, call); });
    // The index tells the writes that change nothing as the writer does.
    if (encoding == Encoding::Cp932)
        require(index.leaves_unchanged(bytes, section, key, value) ==
                    (actual_edit && !actual_edit->changes(bytes)),
                "the index tells a write that changes nothing otherwise than the writer",
                [&] { return describe(bytes, call); });
    if (!edit) {
        require(!actual_edit, "a write with a line break, an empty name or of an odd length was made",
                [&] { return describe(bytes, call); });
        return std::nullopt;
    }
    const bool reads_back = names_read_back(bytes, call);
    if (!actual_edit) {
        require(!reads_back, "a write that would read back was refused",
                [&] { return describe(bytes, call); });
        return std::nullopt;
    }
    FileVersion next(actual_edit->applied_to(file.tight.view()));
    require(reads_back, "a write was made whose names do not find it again",
            [&] { return describe(bytes, call) + escaped(next.bytes); });

    // Only the one line changes, or one line (or one section) is added; every other byte stays.
    const std::string expected = reference::applied(bytes, *edit);
    const std::string_view after = next.bytes;
    require(after.size() == expected.size(), "a write changed more than its line",
            [&] { return describe(bytes, call) + compared(expected, after); });
    require(after.substr(0, edit->begin) == bytes.substr(0, edit->begin),
            "a write changed bytes before its line",
            [&] { return describe(bytes, call) + compared(expected, after); });
    require(after.substr(edit->begin, edit->text.size()) == edit->text, "a write wrote the wrong line", [&] {
        return describe(bytes, call) + compared(edit->text, after.substr(edit->begin, edit->text.size()));
    });
    require(after.substr(edit->begin + edit->text.size()) == bytes.substr(edit->end),
            "a write changed bytes after its line",
            [&] { return describe(bytes, call) + compared(expected, after); });

    const std::string read_back = read_call(next, call);
    const std::string as_read = reference_value_as_read(encoding, value);
    require(read_back == as_read, "a read after a write returns another value",
            [&] { return describe(bytes, call) + compared(as_read, read_back); });
    const auto again = edit_in(encoding, next.tight.view(), call.tight_section->view(),
                               call.tight_key->view(), call.tight_value->view());
    require(again && !again->changes(after), "writing the same value twice changed the file again",
            [&] { return describe(after, call); });
    return next;
}

// The calls in order over one file, which each write changes. Besides checking each call on
// its own, it keeps what every name of the run reads, so that a write is seen to change the
// value of its own name only.
class CallRun {
public:
    CallRun(std::string_view file, const std::vector<Call>& calls)
        : m_file(std::string(file)), m_calls(calls), m_index(m_file.bytes),
          m_same_names(calls.size() * calls.size(), -1) {
        for (const Call& call : calls)
            m_values.push_back(read_call(m_file, call));
    }

    void call(std::size_t index) {
        const Call& call = m_calls[index];
        if (!call.write) {
            const std::string value = check_read(m_file, call);
            require(value == m_values[index],
                    "a read returns another value than before with no write between",
                    [&] { return describe(m_file.bytes, call) + compared(m_values[index], value); });
            // The index of the sections, kept over the reads of the same bytes as a transaction keeps it.
            if (m_file.encoding == Encoding::Cp932) {
                const std::string indexed = m_index.read(m_file.bytes, call.section.cp932, call.key.cp932);
                require(indexed == value, "the index of the sections reads another value",
                        [&] { return describe(m_file.bytes, call) + compared(value, indexed); });
            }
            return;
        }
        auto next = check_write(m_file, m_index, call);
        if (!next)
            return;
        require(next->encoding == m_file.encoding, "a write changed the file's encoding",
                [&] { return describe(m_file.bytes, call); });
        // Read through the index of the new bytes, which the reads are held to above: a read of
        // every name once more would cost the reader's pass over the whole file each.
        platform::ProfileIndex next_index(next->bytes);
        for (std::size_t other = 0; other < m_calls.size(); ++other) {
            const Call& named = m_calls[other];
            const std::string now = next->encoding == Encoding::Cp932
                                        ? next_index.read(next->bytes, named.section.cp932, named.key.cp932)
                                        : read_call(*next, named);
            const bool same = same_names(index, other);
            const std::string expected =
                same ? reference_value_as_read(m_file.encoding, in(call.value, m_file.encoding))
                     : m_values[other];
            require(now == expected,
                    same ? "a write is not read back under another spelling of its names"
                         : "a write changed the value of another name",
                    [&] {
                        return describe(m_file.bytes, call) + "read as: " + describe(next->bytes, named) +
                               compared(expected, now);
                    });
            m_values[other] = now;
        }
        m_file = std::move(*next);
        m_index = std::move(next_index);
    }

private:
    // Whether two calls name the same key, by the model's rules; asked once for each pair.
    bool same_names(std::size_t a, std::size_t b) {
        signed char& known = m_same_names[a * m_calls.size() + b];
        if (known < 0) {
            const Encoding encoding = m_file.encoding;
            known = reference_same_name(encoding, in(m_calls[a].section, encoding),
                                        in(m_calls[b].section, encoding)) &&
                    reference_same_name(encoding, in(m_calls[a].key, encoding), in(m_calls[b].key, encoding));
        }
        return known != 0;
    }

    FileVersion m_file;
    const std::vector<Call>& m_calls;
    std::vector<std::string> m_values; // what each call's names read in m_file
    platform::ProfileIndex m_index;    // of m_file
    std::vector<signed char> m_same_names;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ProfileInput input =
        decode_profile_input(std::string_view(reinterpret_cast<const char*>(data), size));
    CallRun run(input.file, input.calls);
    for (std::size_t i = 0; i < input.calls.size(); ++i)
        run.call(i);
    return 0;
}
