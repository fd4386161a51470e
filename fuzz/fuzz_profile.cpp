// The profile reader and writer under hostile files and names.
//
// An input is a profile file's bytes (code page 932, or UTF-16LE after the mark FF FE), the
// marker "|CALLS|", then a few calls:
//   header byte   (h & 7) == 7: the calls are replayed through a ProfileStore on a scratch file
//                 as well, ending with one write that must fail ((h >> 3) % 3: read-only file,
//                 read-only folder, missing folder)
//   per call      op byte: bit 0 write (else get), bit 1 blanks around the names, bit 2 ASCII
//                 case of the names flipped, bits 3-4 the value in blanks / "" / '', bit 5 the
//                 value five times over
//                 section, key and (writes) value: one byte choosing a word of the dictionary
//                 below, in the file's encoding; the last choice takes a length byte and that
//                 many bytes of the input, as they are
// Every call is checked against a plain reference model of the format; every write also for
// its shape, its read-back, its repetition and the other names' values.

#include "fuzz_support.h"
#include "reference_profile.h"

#include "platform/encoding.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "platform/profile_utf16.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace reference = racefeed_fuzz::reference;
using racefeed_fuzz::compared;
using racefeed_fuzz::escaped;
using racefeed_fuzz::InputReader;
using racefeed_fuzz::require;
using racefeed_fuzz::TightBytes;

constexpr std::string_view call_marker = "|CALLS|";
constexpr std::string_view profile_name = "RACEFEED.INI";
constexpr std::size_t max_calls = 12;

// A name or a value as the program holds it (UTF-8) and as each kind of file holds it. Bytes
// taken from the input are all three at once, whatever they are.
struct Text {
    std::string utf8;
    std::string cp932;
    std::string utf16;
};

Text converted(std::string_view word) {
    return {std::string(word), platform::utf8_to_cp932(word), platform::utf8_to_utf16le(word)};
}

std::vector<Text> converted(std::initializer_list<std::string_view> words) {
    std::vector<Text> texts;
    for (const std::string_view word : words)
        texts.push_back(converted(word));
    return texts;
}

enum class Encoding { Cp932, Utf16 };

Encoding encoding_of(std::string_view file) {
    return file.starts_with("\xFF\xFE") ? Encoding::Utf16 : Encoding::Cp932;
}

const std::string& in(const Text& text, Encoding encoding) {
    return encoding == Encoding::Utf16 ? text.utf16 : text.cp932;
}

std::string utf16(std::string_view ascii) {
    return platform::utf8_to_utf16le(ascii);
}

std::string repeated(std::string_view text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// The words the calls choose from: the program's own names, names whose second bytes are
// delimiters or letters (表 予 ソ '\', ゾ ']', ア 'A', ヂ 'a'), and values around the quoting,
// trimming, length and line-break rules. Built once; never changed.
struct Dictionary {
    std::vector<Text> names = converted({
        "出馬表",   "札幌",         "表",
        "予",       "ソ",           "ゾ",
        "ア",       "ヂ",           "競走馬＋出馬表",
        "ﾀﾞｳﾝﾛｰﾄﾞ", "特別登録馬",   "騎手",
        "一括",     "DOWNLOAD",     "Download",
        "DEN_PATH", "PATH",         "SAVE",
        "AUTO",     "JRAVAN_LOGIN", "k",
        "K",        "a b",          "#x",
    });
    std::vector<Text> values = [] {
        const std::string x79(79, 'x');
        const std::string a77(77, 'a');
        std::vector<Text> list = converted({
            "",
            "0",
            "1",
            "00",
            "11",
            "00000-00-0000",
            "10000-00-0000",
            "11196-08-3103",
            "YES",
            "NO",
            "C:\\DL",
            "C:\\DL\\出馬表",
            "C:\\ﾀﾞｳﾝﾛｰﾄﾞ\\予\\ソ",
            "  spaced  ",
            "\"quoted\"",
            "'single'",
            "\"",
            "\"mixed'",
            "\"\"",
            "a=b",
            "表=予",
            "; not a comment",
            "[not a header]",
            "tab\there",
            "é😀",
            "a\r\nb=c",
            "line\rbreak",
            "\n",
        });
        for (const std::string& long_value : {x79, x79 + "x", "a" + a77 + "表", a77 + "表",
                                              repeated("競", 40), "\"" + repeated("ソ", 41) + "\""})
            list.push_back(converted(long_value));
        return list;
    }();
};

Text pick(InputReader& input, const std::vector<Text>& words, std::size_t max_raw_length) {
    const std::size_t choice = input.byte() % (words.size() + 1);
    if (choice < words.size())
        return words[choice];
    const std::string raw(input.bytes(input.byte() % (max_raw_length + 1)));
    return {raw, raw, raw};
}

// ASCII letters of single-byte characters only: names match ignoring their case, while the
// second byte of a double-byte character is part of that character.
std::string case_flipped_cp932(std::string text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::cp932_character_length(text, at);
        char& c = text[at];
        if (length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            c = static_cast<char>(c ^ 0x20);
        at += length;
    }
    return text;
}

std::string case_flipped_utf8(std::string text) {
    for (char& c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c = static_cast<char>(c ^ 0x20);
    return text;
}

std::string case_flipped_utf16(std::string text) {
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        char& c = text[at];
        if (text[at + 1] == '\0' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            c = static_cast<char>(c ^ 0x20);
    }
    return text;
}

void decorate_name(Text& name, std::uint8_t op) {
    if (op & 0x02) {
        name.utf8 = " \t" + name.utf8 + "\v ";
        name.cp932 = " \t" + name.cp932 + "\v ";
        name.utf16 = utf16(" \t") + name.utf16 + utf16("\v ");
    }
    if (op & 0x04) {
        name.utf8 = case_flipped_utf8(name.utf8);
        name.cp932 = case_flipped_cp932(name.cp932);
        name.utf16 = case_flipped_utf16(name.utf16);
    }
}

void decorate_value(Text& value, std::uint8_t op) {
    static constexpr std::array<std::array<std::string_view, 2>, 4> wrappers{
        {{"", ""}, {" \t", "\t "}, {"\"", "\""}, {"'", "'"}}};
    const auto& [open, close] = wrappers[(op >> 3) & 0x03];
    for (std::string* text : {&value.utf8, &value.cp932, &value.utf16}) {
        if (op & 0x20)
            *text = repeated(*text, 5);
        *text = text == &value.utf16 ? utf16(open) + *text + utf16(close)
                                     : std::string(open) + *text + std::string(close);
    }
}

struct Call {
    bool write = false;
    Text section;
    Text key;
    Text value;
};

std::vector<Call> decode_calls(InputReader& input, const Dictionary& words) {
    std::vector<Call> calls;
    while (!input.at_end() && calls.size() < max_calls) {
        const std::uint8_t op = input.byte();
        Call call;
        call.write = op & 0x01;
        call.section = pick(input, words.names, 24);
        call.key = pick(input, words.names, 24);
        decorate_name(call.section, op);
        decorate_name(call.key, op);
        if (call.write) {
            call.value = pick(input, words.values, 255);
            decorate_value(call.value, op);
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

// The functions under test get their bytes in blocks of exactly their size, so that a read past
// the end of the file or of a name is reported.
std::string read_tight(Encoding encoding, std::string_view file, std::string_view section,
                       std::string_view key) {
    const TightBytes tight_file(file), tight_section(section), tight_key(key);
    return encoding == Encoding::Utf16
               ? platform::profile_read_utf16(tight_file.view(), tight_section.view(), tight_key.view())
               : platform::profile_read(tight_file.view(), tight_section.view(), tight_key.view());
}

std::optional<std::string> write_tight(Encoding encoding, std::string_view file, std::string_view section,
                                       std::string_view key, std::string_view value) {
    const TightBytes tight_file(file), tight_section(section), tight_key(key), tight_value(value);
    const auto edit = encoding == Encoding::Utf16
                          ? platform::profile_edit_utf16(tight_file.view(), tight_section.view(),
                                                         tight_key.view(), tight_value.view())
                          : platform::profile_edit(tight_file.view(), tight_section.view(), tight_key.view(),
                                                   tight_value.view());
    if (!edit)
        return std::nullopt;
    return edit->applied_to(tight_file.view());
}

// The reference model in the file's encoding.
std::string reference_read(Encoding encoding, std::string_view file, std::string_view section,
                           std::string_view key) {
    return encoding == Encoding::Utf16 ? reference::read_utf16(file, section, key)
                                       : reference::read(file, section, key);
}

std::optional<reference::Edit> reference_write(Encoding encoding, std::string_view file,
                                               std::string_view section, std::string_view key,
                                               std::string_view value) {
    return encoding == Encoding::Utf16 ? reference::write_utf16(file, section, key, value)
                                       : reference::write(file, section, key, value);
}

std::string reference_value_as_read(Encoding encoding, std::string_view value) {
    return encoding == Encoding::Utf16 ? reference::value_as_read_utf16(value)
                                       : reference::value_as_read(value);
}

bool reference_same_name(Encoding encoding, std::string_view a, std::string_view b) {
    return encoding == Encoding::Utf16 ? reference::same_name_utf16(a, b) : reference::same_name(a, b);
}

std::string describe(std::string_view file, const Call& call) {
    const Encoding encoding = encoding_of(file);
    return "file:    \"" + escaped(file) + "\"\nsection: \"" + escaped(in(call.section, encoding)) +
           "\"\nkey:     \"" + escaped(in(call.key, encoding)) + "\"\nvalue:   \"" +
           escaped(in(call.value, encoding)) + "\"\n";
}

std::string check_read(std::string_view file, const Call& call) {
    const Encoding encoding = encoding_of(file);
    const std::string& section = in(call.section, encoding);
    const std::string& key = in(call.key, encoding);
    const std::string actual = read_tight(encoding, file, section, key);
    const std::string expected = reference_read(encoding, file, section, key);
    require(actual == expected, "a read differs from the reading rules",
            [&] { return describe(file, call) + compared(expected, actual); });
    // Each encoding's functions leave the other's files alone.
    const Encoding other = encoding == Encoding::Utf16 ? Encoding::Cp932 : Encoding::Utf16;
    require(read_tight(other, file, in(call.section, other), in(call.key, other)).empty(),
            "a file was read in the other encoding", [&] { return describe(file, call); });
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

// Returns the file after the write, or std::nullopt when the write was refused.
std::optional<std::string> check_write(std::string_view file, const Call& call) {
    const Encoding encoding = encoding_of(file);
    const std::string& section = in(call.section, encoding);
    const std::string& key = in(call.key, encoding);
    const std::string& value = in(call.value, encoding);
    const auto actual = write_tight(encoding, file, section, key, value);
    const auto edit = reference_write(encoding, file, section, key, value);
    const Encoding other = encoding == Encoding::Utf16 ? Encoding::Cp932 : Encoding::Utf16;
    require(!write_tight(other, file, in(call.section, other), in(call.key, other), in(call.value, other)),
            "a file was written in the other encoding", [&] { return describe(file, call); });
    if (!edit) {
        require(!actual, "a write with a line break, an empty name or of an odd length was made",
                [&] { return describe(file, call); });
        return std::nullopt;
    }
    const bool reads_back = names_read_back(file, call);
    if (!actual) {
        require(!reads_back, "a write that would read back was refused",
                [&] { return describe(file, call); });
        return std::nullopt;
    }
    require(reads_back, "a write was made whose names do not find it again",
            [&] { return describe(file, call) + escaped(*actual); });

    // Only the one line changes, or one line (or one section) is added; every other byte stays.
    const std::string expected = reference::applied(file, *edit);
    const std::string_view after = *actual;
    require(after.size() == expected.size(), "a write changed more than its line",
            [&] { return describe(file, call) + compared(expected, after); });
    require(after.substr(0, edit->begin) == file.substr(0, edit->begin),
            "a write changed bytes before its line",
            [&] { return describe(file, call) + compared(expected, after); });
    require(after.substr(edit->begin, edit->text.size()) == edit->text, "a write wrote the wrong line", [&] {
        return describe(file, call) + compared(edit->text, after.substr(edit->begin, edit->text.size()));
    });
    require(after.substr(edit->begin + edit->text.size()) == file.substr(edit->end),
            "a write changed bytes after its line",
            [&] { return describe(file, call) + compared(expected, after); });

    const std::string read_back = read_tight(encoding, after, section, key);
    const std::string as_read = reference_value_as_read(encoding, value);
    require(read_back == as_read, "a read after a write returns another value",
            [&] { return describe(file, call) + compared(as_read, read_back); });
    const auto again = write_tight(encoding, after, section, key, value);
    require(again == *actual, "writing the same value twice changed the file again",
            [&] { return describe(after, call) + compared(after, again.value_or("(refused)")); });
    return std::string(after);
}

// The calls in order over one file, which each write changes. Besides checking each call on
// its own, it keeps what every name of the run reads, so that a write is seen to change the
// value of its own name only.
class CallRun {
public:
    CallRun(std::string_view file, const std::vector<Call>& calls)
        : m_file(file), m_encoding(encoding_of(file)), m_calls(calls), m_index(m_file) {
        for (const Call& call : calls)
            m_values.push_back(
                read_tight(m_encoding, m_file, in(call.section, m_encoding), in(call.key, m_encoding)));
    }

    void call(std::size_t index) {
        const Call& call = m_calls[index];
        if (!call.write) {
            const std::string value = check_read(m_file, call);
            require(value == m_values[index],
                    "a read returns another value than before with no write between",
                    [&] { return describe(m_file, call) + compared(m_values[index], value); });
            // The index of the sections, kept over the reads of one file as the store keeps it.
            if (m_encoding == Encoding::Cp932) {
                const std::string indexed = m_index.read(m_file, call.section.cp932, call.key.cp932);
                require(indexed == value, "the index of the sections reads another value",
                        [&] { return describe(m_file, call) + compared(value, indexed); });
            }
            return;
        }
        auto next = check_write(m_file, call);
        if (!next)
            return;
        require(encoding_of(*next) == m_encoding, "a write changed the file's encoding",
                [&] { return describe(m_file, call); });
        auto named_in = [this](const Text& text) -> const std::string& { return in(text, m_encoding); };
        for (std::size_t other = 0; other < m_calls.size(); ++other) {
            const Call& named = m_calls[other];
            const std::string now =
                read_tight(m_encoding, *next, named_in(named.section), named_in(named.key));
            const bool same =
                reference_same_name(m_encoding, named_in(named.section), named_in(call.section)) &&
                reference_same_name(m_encoding, named_in(named.key), named_in(call.key));
            const std::string expected =
                same ? reference_value_as_read(m_encoding, named_in(call.value)) : m_values[other];
            require(now == expected,
                    same ? "a write is not read back under another spelling of its names"
                         : "a write changed the value of another name",
                    [&] {
                        return describe(m_file, call) + "read as: " + describe(*next, named) +
                               compared(expected, now);
                    });
            m_values[other] = now;
        }
        m_file = std::move(*next);
        m_index = platform::ProfileIndex(m_file);
    }

private:
    std::string m_file;
    Encoding m_encoding;
    const std::vector<Call>& m_calls;
    std::vector<std::string> m_values; // what each call's names read in m_file
    platform::ProfileIndex m_index;    // of m_file
};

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
            continue;
        }
        const std::string value = edge.to_file(encoding, call.value.utf8);
        const auto expected = write_tight(encoding, current, section, key, value);
        const ino_t inode = inode_of(path);
        const bool written = store.write(profile_name, call.section.utf8, call.key.utf8, call.value.utf8);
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
            written = store.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            break;
        case FailingWrite::ReadOnlyFolder:
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            written = store.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value);
            fs::permissions(folder, fs::perms::owner_all);
            break;
        case FailingWrite::MissingFolder: {
            platform::ProfileStore nowhere(folder / "missing");
            written = nowhere.write(profile_name, "RACEFEED_FUZZ", "probe", probe_value);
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
    static const Dictionary words;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find(call_marker);
    const std::string_view file = input.substr(0, marker);
    InputReader reader(marker == std::string_view::npos ? std::string_view()
                                                        : input.substr(marker + call_marker.size()));
    const std::uint8_t header = reader.byte();
    const std::vector<Call> calls = decode_calls(reader, words);

    CallRun run(file, calls);
    for (std::size_t i = 0; i < calls.size(); ++i)
        run.call(i);
    if ((header & 0x07) == 0x07) {
        static const racefeed_fuzz::ScratchFolder scratch("racefeed-fuzz-profile");
        check_store(scratch, file, calls, static_cast<FailingWrite>((header >> 3) % 3));
    }
    return 0;
}
