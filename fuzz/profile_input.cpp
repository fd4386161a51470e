/*
 * Turns raw fuzz input into a profile file and a list of calls, and runs such calls against the
 * platform functions or the reference model. The input is split at the first marker; the bytes
 * after it are drawn in a fixed order: the header, then for each call its op, section, key and,
 * for a write, its value. The file's first two bytes choose the encoding, which then selects the
 * member of each Text and the function to call. Changing the order of draws or the size of a word
 * list changes what stored inputs decode to.
 */
#include "profile_input.h"

#include "platform/encoding.h"
#include "platform/profile_store/profile_text.h"
#include "platform/profile_store/profile_utf16.h"

#include <array>

namespace racefeed_fuzz {

namespace {

constexpr std::string_view call_marker = "|CALLS|";
constexpr std::size_t max_calls = 12;

Text converted(std::string_view word) {
    return {std::string(word), platform::utf8_to_cp932(word), platform::utf8_to_utf16le(word)};
}

std::vector<Text> converted(std::initializer_list<std::string_view> words) {
    std::vector<Text> texts;
    for (const std::string_view word : words)
        texts.push_back(converted(word));
    return texts;
}

} // namespace

// A file shorter than two bytes, an empty one included, counts as code page 932.
Encoding encoding_of(std::string_view file) {
    return file.starts_with("\xFF\xFE") ? Encoding::Utf16 : Encoding::Cp932;
}

// Returns a reference into the text, so the result must not outlive it.
const std::string& in(const Text& text, Encoding encoding) {
    return encoding == Encoding::Utf16 ? text.utf16 : text.cp932;
}

std::string utf16(std::string_view ascii) {
    return platform::utf8_to_utf16le(ascii);
}

namespace {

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
    // There are 24 names, so pick takes its byte modulo 25: byte 3 gives the fourth name, 24 asks
    // for raw bytes and 25 starts again at the first.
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
        // These sit around the 79-byte limit of a read in code page 932: 79 and 80 letters; 78
        // letters and a double-byte character that would end at byte 80; 77 letters and one that
        // ends exactly at 79; 40 double-byte characters, of which 39 (78 bytes) fit; and a quoted
        // run of 82 bytes, too long even without its quotes.
        for (const std::string& long_value : {x79, x79 + "x", "a" + a77 + "表", a77 + "表",
                                              repeated("競", 40), "\"" + repeated("ソ", 41) + "\""})
            list.push_back(converted(long_value));
        return list;
    }();
};

Text pick(InputReader& input, const std::vector<Text>& words, std::size_t max_raw_length) {
    // The one choice past the last word stands for raw bytes. An exhausted reader gives 0 and so
    // the first word.
    const std::size_t choice = input.byte() % (words.size() + 1);
    if (choice < words.size())
        return words[choice];
    // The inner draw gives the length, the outer one the bytes, which may be fewer when the input
    // runs out. The same bytes serve all three members, so the UTF-16 one can have an odd length.
    const std::string raw(input.bytes(input.byte() % (max_raw_length + 1)));
    return {raw, raw, raw};
}

// ASCII letters of single-byte characters only: names match ignoring their case, while the
// second byte of a double-byte character is part of that character.
std::string case_flipped_cp932(std::string text) {
    // Steps by whole characters: flipping the second byte of ア (83 41) would give 83 61, which is
    // ヂ, a different name.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::cp932_character_length(text, at);
        char& c = text[at];
        if (length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            c = static_cast<char>(c ^ 0x20);
        at += length;
    }
    return text;
}

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so a plain byte loop cannot touch
// one.
std::string case_flipped_utf8(std::string text) {
    for (char& c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c = static_cast<char>(c ^ 0x20);
    return text;
}

std::string case_flipped_utf16(std::string text) {
    // Looks at whole little-endian units: only a zero high byte makes the low byte an ASCII
    // letter. An odd last byte stays as it is.
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        char& c = text[at];
        if (text[at + 1] == '\0' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            c = static_cast<char>(c ^ 0x20);
    }
    return text;
}

// Changes a name in ways that should still match: bit 0x02 adds blanks around it, bit 0x04 flips
// its ASCII case. Both may apply, and one op serves the section and the key of a call alike.
void decorate_name(Text& name, std::uint8_t op) {
    if (op & 0x02) {
        name.utf8 = " \t" + name.utf8 + "\v ";
        name.cp932 = " \t" + name.cp932 + "\v ";
        // The padding is converted as well, since single bytes in front would shift the units
        // after them.
        name.utf16 = utf16(" \t") + name.utf16 + utf16("\v ");
    }
    if (op & 0x04) {
        name.utf8 = case_flipped_utf8(name.utf8);
        name.cp932 = case_flipped_cp932(name.cp932);
        name.utf16 = case_flipped_utf16(name.utf16);
    }
}

// Bits 3 and 4 of the op choose the wrapper and bit 0x20 repeats the value. With op 0x31, (0x31 >>
// 3) & 3 is 2, so YES becomes YESYESYESYESYES in one pair of double quotes.
void decorate_value(Text& value, std::uint8_t op) {
    static constexpr std::array<std::array<std::string_view, 2>, 4> wrappers{
        {{"", ""}, {" \t", "\t "}, {"\"", "\""}, {"'", "'"}}};
    const auto& [open, close] = wrappers[(op >> 3) & 0x03];
    for (std::string* text : {&value.utf8, &value.cp932, &value.utf16}) {
        // Repeating comes before wrapping, so that one pair of quotes or blanks surrounds the
        // whole value.
        if (op & 0x20)
            *text = repeated(*text, 5);
        *text = text == &value.utf16 ? utf16(open) + *text + utf16(close)
                                     : std::string(open) + *text + std::string(close);
    }
}

// Each round takes at least its op byte, so the loop ends with the input or at max_calls. A call
// cut short is still completed, because the reader gives zeros and empty runs past its end.
std::vector<Call> decode_calls(InputReader& input, const Dictionary& words, Encoding encoding) {
    std::vector<Call> calls;
    while (!input.at_end() && calls.size() < max_calls) {
        const std::uint8_t op = input.byte();
        Call call;
        call.write = op & 0x01;
        call.section = pick(input, words.names, 24);
        call.key = pick(input, words.names, 24);
        decorate_name(call.section, op);
        decorate_name(call.key, op);
        // A read draws no value bytes; its value stays empty, and the next byte is the op of the
        // following call.
        if (call.write) {
            call.value = pick(input, words.values, 255);
            decorate_value(call.value, op);
        }
        // The tight copies are made after the decoration, so they hold the final bytes. Changing a
        // text later would leave its copy behind.
        call.tight_section.emplace(in(call.section, encoding));
        call.tight_key.emplace(in(call.key, encoding));
        call.tight_value.emplace(in(call.value, encoding));
        // TightBytes owns its block through a unique_ptr, so a Call can be moved but not copied.
        calls.push_back(std::move(call));
    }
    return calls;
}

} // namespace

ProfileInput decode_profile_input(std::string_view input) {
    // Built on the first call and kept, so the conversions are not repeated for each input.
    static const Dictionary words;
    const std::size_t marker = input.find(call_marker);
    // Without a marker the reader is empty: the whole input is the file, the header is 0 and there
    // are no calls.
    InputReader reader(marker == std::string_view::npos ? std::string_view()
                                                        : input.substr(marker + call_marker.size()));
    ProfileInput decoded;
    // A view into the input, which must therefore outlive the decoded result.
    decoded.file = input.substr(0, marker);
    decoded.header = reader.byte();
    decoded.calls = decode_calls(reader, words, encoding_of(decoded.file));
    return decoded;
}

std::string read_in(Encoding encoding, std::string_view file, std::string_view section,
                    std::string_view key) {
    return encoding == Encoding::Utf16 ? platform::profile_read_utf16(file, section, key)
                                       : platform::profile_read(file, section, key);
}

std::optional<platform::ProfileEdit> edit_in(Encoding encoding, std::string_view file,
                                             std::string_view section, std::string_view key,
                                             std::string_view value) {
    return encoding == Encoding::Utf16 ? platform::profile_edit_utf16(file, section, key, value)
                                       : platform::profile_edit(file, section, key, value);
}

std::string read_tight(Encoding encoding, std::string_view file, std::string_view section,
                       std::string_view key) {
    const TightBytes tight_file(file), tight_section(section), tight_key(key);
    return read_in(encoding, tight_file.view(), tight_section.view(), tight_key.view());
}

// Returns the whole file after the edit, or nothing when the edit is refused. The edit is applied
// to the very bytes it was computed from, as its position refers to them.
std::optional<std::string> write_tight(Encoding encoding, std::string_view file, std::string_view section,
                                       std::string_view key, std::string_view value) {
    const TightBytes tight_file(file), tight_section(section), tight_key(key), tight_value(value);
    const auto edit =
        edit_in(encoding, tight_file.view(), tight_section.view(), tight_key.view(), tight_value.view());
    if (!edit)
        return std::nullopt;
    return edit->applied_to(tight_file.view());
}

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

// Shows the names and value in the file's encoding, that is, the bytes the functions receive and
// not the UTF-8 form. For a read the value line is empty.
std::string describe(std::string_view file, const Call& call) {
    const Encoding encoding = encoding_of(file);
    return "file:    \"" + escaped(file) + "\"\nsection: \"" + escaped(in(call.section, encoding)) +
           "\"\nkey:     \"" + escaped(in(call.key, encoding)) + "\"\nvalue:   \"" +
           escaped(in(call.value, encoding)) + "\"\n";
}

} // namespace racefeed_fuzz
