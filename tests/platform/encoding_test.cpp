#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace std::string_literals;

using platform::cp932_to_utf8;
using platform::utf8_to_cp932;

struct EncodingCase {
    const char* text;
    std::string bytes;
};

// The program's own texts and names, with their code page 932 bytes; each converts both ways.
TEST(Encoding, ProgramTextsRoundTrip) {
    const EncodingCase cases[] = {
        {"RACEFEED.INI", "RACEFEED.INI"},
        {"表予ソ", "\x95\x5C\x97\x5C\x83\x5C"},
        {"出馬表", "\x8F\x6F\x94\x6E\x95\x5C"},
        {"札幌", "\x8E\x44\x96\x79"},
        {"競走馬＋出馬表", "\x8B\xA3\x91\x96\x94\x6E\x81\x7B\x8F\x6F\x94\x6E\x95\x5C"},
        {"　１前（）", "\x81\x40\x82\x50\x91\x4F\x81\x69\x81\x6A"},
        {"ﾀﾞｳﾝﾛｰﾄﾞ･", "\xC0\xDE\xB3\xDD\xDB\xB0\xC4\xDE\xA5"},
        {"ＪＲＡ－ＶＡＮ", "\x82\x69\x82\x71\x82\x60\x81\x7C\x82\x75\x82\x60\x82\x6D"},
        {"C:\\競馬", "C:\\\x8B\xA3\x94\x6E"},
        {"①", "\x87\x40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8_to_cp932(c.text), c.bytes);
        EXPECT_EQ(cp932_to_utf8(c.bytes), c.text);
    }
    const std::string with_nul = "a\0b"s;
    EXPECT_EQ(utf8_to_cp932(with_nul), with_nul);
    EXPECT_EQ(cp932_to_utf8(with_nul), with_nul);
}

TEST(Encoding, CharactersCodePage932CannotHold) {
    const EncodingCase cases[] = {
        {"é", "?"},
        {"a한b", "a?b"},
        {"😀x", "?x"},
        {"\xFF"
         "a",
         "?a"}, // not UTF-8 at all
        {"\xE8\xA1"
         "a",
         "?"
         "?a"}, // a cut-off sequence: each byte refused alone
        {"\xED\xA0\x80"
         "a",
         "?a"}, // a surrogate
        {"\xE0\x80\x80"
         "a",
         "?a"}, // an overlong form
        {"\xF4\x90\x80\x80"
         "a",
         "?a"}, // past U+10FFFF
        {"\xC0\x80"
         "a",
         "?"
         "?a"}, // a first byte no character starts with
        // Characters iconv takes as the ones code page 932 holds under their codes, where
        // Windows' own conversion refuses them; both builds write them alike.
        {"〜", "\x81\x60"},
        {"−", "\x81\x7C"},
        {"—", "\x81\x5C"},
        {"‖", "\x81\x61"},
        {"¢£¬", "\x81\x91\x81\x92\x81\xCA"},
        {"¥‾", "\x5C\x7E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8_to_cp932(c.text), c.bytes);
    }
}

TEST(Encoding, BytesThatAreNotCodePage932) {
    const EncodingCase cases[] = {
        {"\uFFFD", "\x80"},
        {"a\uFFFD", "a\xA0"},
        {"\uFFFD\uFFFD", "\xFD\xFF"},
        {"a\uFFFD", "a\x81"},     // first byte at the end
        {"\uFFFD a", "\x81 a"},   // first byte before a byte that cannot follow it
        {"\uFFFDx", "\x85\x40x"}, // a pair with no character: one replacement, not two
        {"表\uFFFD表", "\x95\x5C\x80\x95\x5C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cp932_to_utf8(c.bytes), c.text);
    }
}

// Longer than iconv's output chunk, with refused characters spread through it.
TEST(Encoding, LongTextsConvertCompletely) {
    std::string text;
    std::string bytes;
    std::string damaged;
    std::string repaired;
    for (int i = 0; i < 20000; ++i) {
        text += "表a";
        bytes += "\x95\x5C"
                 "a";
        damaged += i % 1000 == 0 ? "\x80" : "\x95\x5C";
        repaired += i % 1000 == 0 ? "\uFFFD" : "表";
    }
    EXPECT_EQ(utf8_to_cp932(text), bytes);
    EXPECT_EQ(cp932_to_utf8(bytes), text);
    EXPECT_EQ(cp932_to_utf8(damaged), repaired);
    EXPECT_EQ(utf8_to_cp932(text + "é" + text), bytes + "?" + bytes);
}

// The store keeps one converter open: a refused character must not disturb the conversions after it.
TEST(Encoding, AKeptConverterStartsAfreshEachTime) {
    platform::Cp932Converter converter;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(converter.to_cp932("表é"), "\x95\x5C?");
        EXPECT_EQ(converter.to_cp932("札幌"), "\x8E\x44\x96\x79");
        EXPECT_EQ(converter.to_utf8("\x95\x5C\x81"), "表\uFFFD");
        EXPECT_EQ(converter.to_utf8("\x8E\x44\x96\x79"), "札幌");
    }
    platform::Cp932Converter moved = std::move(converter);
    EXPECT_EQ(moved.to_utf8("\x95\x5C"), "表");
}

#ifdef _WIN32
// The Windows suite runs in the C locale, where Wine's ANSI code page is 1252, and these tests
// once more under ja_JP.UTF-8, where it is 932: the conversion names 932 itself, so neither
// matters. This checks that each run has the code page its locale gives.
TEST(Encoding, RunsUnderTheAnsiCodePageOfItsLocale) {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    EXPECT_EQ(::GetACP(), locale.starts_with("ja_JP") ? 932u : 1252u) << locale;
}
#endif

} // namespace
