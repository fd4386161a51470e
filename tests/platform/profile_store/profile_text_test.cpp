/*
 * Runs the profile reader, writer and index over files held in strings and compares the results
 * byte for byte. Most cases are table rows of a whole file, a section, a key and the expected
 * result. The reader and an index built from the same bytes must agree, and a completed write must
 * read back and then count as changing nothing. Larger tests use megabyte lines, files of ten
 * million bytes and a seeded run of random writes. The last part repeats the main rules for
 * UTF-16LE files, which have their own functions and take names and values as UTF-16LE bytes.
 */
#include "platform/profile_store/profile_text.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

using platform::profile_read;
using platform::profile_write;

// Code page 932 bytes of the Japanese names used below. Several have a second byte that is an
// ASCII delimiter or letter: 表 95 5C, 予 97 5C, ソ 83 5C ('\'), ゾ 83 5D (']'), ア 83 41 ('A'),
// ヂ 83 61 ('a').
const std::string hyo = "\x95\x5C";
const std::string yo = "\x97\x5C";
const std::string so = "\x83\x5C";
const std::string zo = "\x83\x5D";
const std::string a_kana = "\x83\x41";
const std::string di_kana = "\x83\x61";
const std::string kei = "\x8B\xA3";                         // 競
const std::string full_ab = "\x82\x60\x82\x61";             // ＡＢ
// The second bytes differ from those of full_ab by 21 hex, 60 to 81 and 61 to 82. A case fold that
// knew full-width letters would make the two names equal, which the tests rule out.
const std::string full_lower_ab = "\x82\x81\x82\x82";       // ａｂ
const std::string shutsubahyo = "\x8F\x6F\x94\x6E\x95\x5C"; // 出馬表
const std::string sapporo = "\x8E\x44\x96\x79";             // 札幌
const std::string bom = "\xEF\xBB\xBF";

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// One read of a whole file held in memory. An empty expected value stands both for a key that is
// not found and for one with an empty value, since the reader returns the same for both.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

// Each read is made by the reader and by the index of the file's sections the store keeps.
void check_reads(const std::vector<ReadCase>& cases) {
    // The index is given the file again at the read, and it must be the same bytes it was built
    // from. Running both here means a rule changed in only one of them fails at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profile_read(c.file, c.section, c.key), c.expected);
        EXPECT_EQ(platform::ProfileIndex(c.file).read(c.file, c.section, c.key), c.expected);
    }
}

// A key counts only inside the first section of its name, and there only the first line that holds
// it. So in the row with [s], [t] and [S], the key b is not found, because [S] is a second section
// s. Names lose outer blanks, the vertical tab among them, but keep inner ones. A header without ]
// takes the rest of its line as its name.
TEST(ProfileRead, LinesSectionsAndKeys) {
    check_reads({
        {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"missing file", "", "s", "k", ""},
        {"missing section", "[s]\r\nk=v\r\n", "t", "k", ""},
        {"missing key", "[s]\r\nk=v\r\n", "s", "x", ""},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
        {"LF line ends", "[s]\nk=v\nj=w\n", "s", "j", "w"},
        {"CR-only line ends", "[s]\rk=v\rj=w", "s", "j", "w"},
        {"CR CR LF is two line ends", "[s]\r\r\nk=v", "s", "k", "v"},
        {"last line without line end", "[s]\r\nk=v", "s", "k", "v"},
        {"blanks around names and value", " \t[ \tS x\v ] trailing\r\n \t K y \t=\t v a l \v\r\n", "S x",
         "K y", "v a l"},
        {"names asked with blanks", "[s]\r\nk=v\r\n", "  s ", " k  ", "v"},
        {"anything after ] is ignored", "[s] ; k=x\r\nk=v\r\n", "s", "k", "v"},
        {"name runs to the first ]", "[a]b]\r\nk=v\r\n", "a", "k", "v"},
        {"name up to a later ] is not the name", "[a]b]\r\nk=v\r\n", "a]b", "k", ""},
        {"header without ]", "[s x \r\nk=v\r\n", "s x", "k", "v"},
        {"header line holding =", "[a=b]\r\nk=v\r\n", "a=b", "k", "v"},
        {"key is text before the first =", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        {"line without = is no key", "[s]\r\nk\r\nk=v\r\n", "s", "k", "v"},
        {"comment is never a key", "[s]\r\n;k=x\r\n  ;k=y\r\n", "s", "k", ""},
        {"comment hides no later key", "[s]\r\n;k=x\r\nk=v\r\n", "s", "k", "v"},
        {"# is an ordinary character", "[s]\r\n#k=v\r\n", "s", "#k", "v"},
        {"lines before the first header are unreachable", "k=v\r\n[s]\r\n", "s", "k", ""},
        {"only the first section of a name", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", "b", ""},
        {"first section found past others", "[t]\r\nb=1\r\n[s]\r\nb=2\r\n", "s", "b", "2"},
        {"first key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        {"empty key line is never found", "[s]\r\n=x\r\n", "s", "", ""},
        {"empty section name is never found", "[]\r\nk=x\r\n", "", "k", ""},
    });
}

// Only single-byte ASCII letters are folded. In the mixed row x and Y match X and y, while the 5C
// inside 表 is compared as it stands.
TEST(ProfileRead, AsciiCaseOnly) {
    check_reads({
        {"ASCII letters ignore case", "[Save]\r\nAuto=YES\r\n", "SAVE", "aUTO", "YES"},
        {"double-byte name matches itself", "[" + a_kana + "]\r\nk=1\r\n", a_kana, "k", "1"},
        // A fold of the second byte would make ア (83 41) equal ヂ (83 61).
        {"second bytes are not folded", "[" + a_kana + "]\r\nk=1\r\n", di_kana, "k", ""},
        {"second bytes of keys are not folded", "[s]\r\n" + di_kana + "=1\r\n", "s", a_kana, ""},
        {"full-width letters match only exactly", "[" + full_ab + "]\r\nk=1\r\n", full_lower_ab, "k", ""},
        {"mixed ASCII and double-byte", "[x" + hyo + "Y]\r\nk=1\r\n", "X" + hyo + "y", "K", "1"},
    });
}

// The text has to be walked character by character from the start of a line. In "[\x83\x5D]" the
// byte 83 takes 5D with it, so only the next ] closes the header; a plain search for ] would cut
// the name to "\x83". A CR is no second byte either, so a lone 81 before a line end leaves the
// line end whole and the next key can be found.
TEST(ProfileRead, DoubleByteCharactersNeverSplit) {
    check_reads({
        {"second byte \\ in names and value", "[" + hyo + "]\r\n" + yo + "=" + so + "\r\n", hyo, yo, so},
        {"second byte ] does not end the name", "[" + zo + "]\r\nk=v\r\n", zo, "k", "v"},
        {"section name cut at its second byte ] would be wrong", "[" + zo + "]\r\nk=v\r\n", "\x83", "k", ""},
        {"Japanese section and key", "[" + shutsubahyo + "]\r\n" + sapporo + "=10000-00-0000\r\n",
         shutsubahyo, sapporo, "10000-00-0000"},
        // 0x3D is no second byte: after a first byte it is a character of its own, here the '='.
        {"first byte before = stands alone", "[s]\r\n\x81=v\r\n", "s", "\x81", "v"},
        {"lone first byte at the end of the file", "[s]\r\nk=ab\x81", "s", "k", "ab\x81"},
        {"lone first byte before the line end", "[s]\r\nk=ab\x81\r\nj=2", "s", "j", "2"},
    });
}

TEST(ProfileRead, QuotesAndTheResultBuffer) {
    // 78 bytes and the two of 表 make 80. A cut at 79 would leave the lone byte 95, so the whole
    // character goes and 78 bytes remain. With 77 bytes before it the character ends exactly at 79
    // and stays.
    const std::string a78(78, 'a');
    // The order is blanks, then one pair of quotes, then the cut. If the cut came first, 100 x in
    // quotes would lose the closing quote, and the opening one would stay in the result.
    check_reads({
        {"double quotes removed", "[s]\r\nk=\"v\"\r\n", "s", "k", "v"},
        {"single quotes removed", "[s]\r\nk='v'\r\n", "s", "k", "v"},
        {"blanks inside quotes kept", "[s]\r\nk = \" v \" \r\n", "s", "k", " v "},
        {"one outer pair only", "[s]\r\nk=\"\"v\"\"\r\n", "s", "k", "\"v\""},
        {"empty quotes", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
        {"unmatched quotes kept", "[s]\r\nk=\"v'\r\n", "s", "k", "\"v'"},
        {"one quote kept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        {"opening quote only kept", "[s]\r\nk=\"v\r\n", "s", "k", "\"v"},
        {"100 bytes cut to 79", "[s]\r\nk=" + std::string(100, 'x') + "\r\n", "s", "k", std::string(79, 'x')},
        {"79 bytes kept", "[s]\r\nk=" + std::string(79, 'x') + "\r\n", "s", "k", std::string(79, 'x')},
        {"cut after the quotes are removed", "[s]\r\nk=\"" + std::string(100, 'x') + "\"\r\n", "s", "k",
         std::string(79, 'x')},
        {"character ending at byte 79 kept", "[s]\r\nk=" + std::string(77, 'a') + hyo + "b\r\n", "s", "k",
         std::string(77, 'a') + hyo},
        {"half character at byte 79 dropped", "[s]\r\nk=" + a78 + hyo + "\r\n", "s", "k", a78},
        {"40 double-byte characters give 39", "[s]\r\nk=" + repeat(kei, 40) + "\r\n", "s", "k",
         repeat(kei, 39)},
    });
}

// Damage must not hide more than it touches. With the UTF-8 mark in front, the first line no
// longer begins with [, so its keys lie before any header, while the section [t] further down is
// found as usual.
TEST(ProfileRead, DamagedFiles) {
    check_reads({
        // Windows does not know the UTF-8 mark: it belongs to the first line, which is then no header.
        {"UTF-8 mark hides the first header", bom + "[s]\r\nk=v\r\n", "s", "k", ""},
        {"UTF-8 mark leaves later sections", bom + "[s]\r\nk=v\r\n[t]\r\nk=w\r\n", "t", "k", "w"},
        {"NUL bytes are ordinary bytes", "\0\r\n[s]\r\nk=a\0b\r\n"s, "s", "k", "a\0b"s},
        {"bytes that are not code page 932", "[s]\r\n\xFF\x80=\xA0\xFD\r\nk=v", "s", "k", "v"},
        {"UTF-16 file reads as empty", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0"s, "s", "k", ""},
    });
}

TEST(ProfileRead, HugeLinesAndFiles) {
    const std::string megabyte(1 << 20, 'x');
    // The first long line has no = and must be passed over whole. The second is a key whose value
    // is cut to 79 bytes like a short one.
    const std::string long_line_file = "[s]\r\n" + megabyte + "\r\nlong=" + megabyte + "\r\nk=v\r\n";
    EXPECT_EQ(profile_read(long_line_file, "s", "k"), "v");
    EXPECT_EQ(profile_read(long_line_file, "s", "long"), std::string(79, 'x'));

    std::string big;
    // A block with a five-digit number takes 43 bytes, so the file holds more than 200,000
    // sections and section12345 is surely among them.
    for (int i = 0; big.size() < 10'000'000; ++i)
        big += "[section" + std::to_string(i) + "]\r\nkey=" + std::to_string(i) + "\r\n; comment line\r\n";
    big += "[last]\r\nkey=found\r\n";
    EXPECT_EQ(profile_read(big, "last", "key"), "found");
    EXPECT_EQ(profile_read(big, "section12345", "key"), "12345");

    // One section of many keys, the one asked for last: every line starts with its first letter.
    std::string keys = "[s]\r\n";
    for (int i = 0; i < 300'000; ++i)
        keys += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    // The names before it include K29999, a prefix of the one asked for, so a match must cover the
    // whole name and not only its beginning.
    EXPECT_EQ(profile_read(keys, "S", "k299999"), "299999");
    EXPECT_EQ(platform::ProfileIndex(keys).read(keys, "S", "k299999"), "299999");
}

// The file before and after one write, both complete, so that a byte changed anywhere outside the
// intended line fails the comparison.
struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

TEST(ProfileWrite, ChangesOnlyItsLine) {
    // An existing key is replaced in its own line, which becomes the file's spelling of the name,
    // =, and the value; its line end, or the lack of one, stays. A new key goes after the last
    // line of its section that has an =, or right after the header if there is none. A new section
    // goes to the end. New lines end in CR LF whatever the file uses, and a last line without a
    // line end first gets one.
    const WriteCase cases[] = {
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"existing key keeps its line end", "[s]\r\nk=old\n[t]\r\n", "s", "k", "new",
         "[s]\r\nk=new\n[t]\r\n"},
        {"existing key in a CR-only file", "[s]\rk=old\rx", "s", "k", "new", "[s]\rk=new\rx"},
        {"existing key on the last line", "[s]\r\nk=old", "s", "k", "new", "[s]\r\nk=new"},
        {"file's spelling kept, blanks and quotes dropped", "[Sec]\r\n \tMy Key = \"old\" \r\n", "SEC",
         "my key", "new", "[Sec]\r\nMy Key=new\r\n"},
        {"value written as given", "[s]\r\nk=old\r\n", "s", "k", "a  b", "[s]\r\nk=a  b\r\n"},
        {"empty value keeps the key", "[s]\r\nk=old\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        {"first key of the first section", "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n", "s", "k", "9",
         "[s]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n"},
        {"new key after the last key line", "[s]\r\na=1\r\n;c\r\nb=2\r\n; note\r\n\r\n[t]\r\nx=1\r\n", "s",
         "k", "v", "[s]\r\na=1\r\n;c\r\nb=2\r\nk=v\r\n; note\r\n\r\n[t]\r\nx=1\r\n"},
        {"new key goes into the first section of the name", "[s]\r\na=1\r\n[s]\r\nk=2\r\n", "s", "k", "3",
         "[s]\r\na=1\r\nk=3\r\n[s]\r\nk=2\r\n"},
        {"new key in a section without keys", "[s]\r\n; only a comment\r\n\r\n[t]\r\n", "s", "k", "v",
         "[s]\r\nk=v\r\n; only a comment\r\n\r\n[t]\r\n"},
        {"new key after a header at the end without line end", "[s]", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"new key after a last key line without line end", "[s]\r\na=1", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n"},
        {"new key after an LF-only line", "[s]\na=1\n\n", "s", "k", "v", "[s]\na=1\nk=v\r\n\n"},
        {"empty key line counts as a key line", "[s]\r\n=x\r\n\r\n", "s", "k", "v",
         "[s]\r\n=x\r\nk=v\r\n\r\n"},
        {"new section at the end", "[s]\r\na=1\r\n\r\n", "t", "k", "v", "[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n"},
        {"new section after a last line without line end", "[s]\r\na=1", "t", "k", "v",
         "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
        {"new section after a CR-only end", "[s]\ra=1\r", "t", "k", "v", "[s]\ra=1\r[t]\r\nk=v\r\n"},
        {"names stripped of blanks", "", " t ", " k ", "v", "[t]\r\nk=v\r\n"},
        {"lines before the first header stay and do not count", "k=0\r\n[s]\r\n", "s", "k", "1",
         "k=0\r\n[s]\r\nk=1\r\n"},
        {"UTF-8 mark: the first header is not one", bom + "[s]\r\nk=1\r\n", "s", "k", "2",
         bom + "[s]\r\nk=1\r\n[s]\r\nk=2\r\n"},
        {"NUL and invalid bytes stay", "\0\xFF\r\n[s]\r\nk=\0\r\n\x80\xFD\r\n"s, "s", "k", "v",
         "\0\xFF\r\n[s]\r\nk=v\r\n\x80\xFD\r\n"s},
        {"lone first byte at the end of the file", "[s]\r\na=1\x81", "s", "k", "v",
         "[s]\r\na=1\x81\r\nk=v\r\n"},
        {"Japanese names with second byte \\", "[" + hyo + "]\r\n" + so + "=1\r\n", hyo, yo, so,
         "[" + hyo + "]\r\n" + so + "=1\r\n" + yo + "=" + so + "\r\n"},
        {"Japanese key replaced", "[" + hyo + "]\r\n" + so + "=1\r\n", hyo, so, "2",
         "[" + hyo + "]\r\n" + so + "=2\r\n"},
        {"section with second byte ] is found", "[" + zo + "]\r\nk=1\r\n", zo, "k", "2",
         "[" + zo + "]\r\nk=2\r\n"},
        {"header without ] is found", "[s\r\nk=1\r\n", "s", "k", "2", "[s\r\nk=2\r\n"},
        // Only a new header would take its ']' for the second byte of a lone first byte.
        {"existing section ending in a lone first byte", "[a\x81 ]\r\nk=1\r\n", "a\x81", "k", "2",
         "[a\x81 ]\r\nk=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto after = profile_write(c.before, c.section, c.key, c.value);
        // Stops the test here on a refused write, since reading an empty optional below would be
        // undefined.
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, c.after);
        // This holds because the values in the table have no outer blanks or quotes and are short;
        // reading would strip or cut others.
        EXPECT_EQ(profile_read(*after, c.section, c.key), c.value);
        // The same write once more changes nothing, and the index tells so.
        EXPECT_TRUE(platform::ProfileIndex(*after).leaves_unchanged(*after, c.section, c.key, c.value));
    }
}

// The index tells a write that would change no byte exactly where profile_edit does.
TEST(ProfileWrite, WritesThatChangeNothingAreToldByTheIndex) {
    // The keys sp, q, bl and tail all read as v, but their lines are not in the form key=value
    // that a write produces. Writing v to them therefore changes bytes, although a reader would
    // see no difference.
    const std::string file = "; k=v\r\n[s]\r\nk=v\r\nK2=v\n sp=v\r\nq=\"v\"\r\nbl = v\r\ntail=v \r\n"
                             "k=second\r\n[" +
                             hyo + "]\r\n" + so + "=1\r\n[s]\r\nlater=v\r\nlast=v";
    const struct {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
        bool unchanged;
    } cases[] = {
        {"same value", "s", "k", "v", true},
        {"names in another case and with blanks", " S ", "k2", "v", true},
        {"other value", "s", "k", "w", false},
        {"empty value", "s", "k", "", false},
        {"blank before the key", "s", "sp", "v", false},
        {"quotes are rewritten", "s", "q", "v", false},
        {"quotes written as they are", "s", "q", "\"v\"", true},
        {"blanks around =", "s", "bl", "v", false},
        {"blank after the value", "s", "tail", "v", false},
        {"the first of two keys", "s", "k", "second", false},
        {"a key of the second section of the name", "s", "later", "v", false},
        {"a new key", "s", "new", "v", false},
        {"a new section", "t", "k", "v", false},
        {"Japanese names", hyo, so, "1", true},
        {"refused: a line break", "s", "k", "v\r\n", false},
        {"refused: = in the key", "s", "k=v", "v", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edit = platform::profile_edit(file, c.section, c.key, c.value);
        // A refused write has no edit and so counts as not unchanged. The index has to answer
        // false for it as well.
        EXPECT_EQ(edit && !edit->changes(file), c.unchanged);
        EXPECT_EQ(platform::ProfileIndex(file).leaves_unchanged(file, c.section, c.key, c.value),
                  c.unchanged);
    }
    // The line to compare ends with the file here, without a line end behind it.
    const std::string last = "[s]\r\nk=v";
    EXPECT_TRUE(platform::ProfileIndex(last).leaves_unchanged(last, "s", "k", "v"));
    const std::string utf16 = "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0"s;
    EXPECT_FALSE(platform::ProfileIndex(utf16).leaves_unchanged(utf16, "s", "k", "v"));
}

// Each refused write would produce a line that means something else. The key a=b with the value v
// would give a=b=v, which reads as key a with value b=v. The section a]b would give [a]b], which
// reads as section a. A line break would start a new line, and the section "s\r\n[t" would even
// add a header.
TEST(ProfileWrite, RefusesWritesThatWouldNotReadBack) {
    const std::string file = "[s]\r\nk=v\r\n";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"CR in the value", {"s", "k", "a\rb"}},
        {"LF in the value", {"s", "k", "a\nb"}},
        {"line break in the section", {"s\r\n[t", "k", "v"}},
        {"line break in the key", {"s", "k\nx", "v"}},
        {"empty section", {"  ", "k", "v"}},
        {"empty key", {"s", "", "v"}},
        {"= in the key", {"s", "a=b", "v"}},
        {"] in the section", {"a]b", "k", "v"}},
        // "[a\x81]" would name the section "a\x81]": the first byte takes ']' for its second.
        {"section ending in a lone first byte", {"a\x81", "k", "v"}},
        {"section ending in 表 and a lone first byte", {hyo + "\x90", "k", "v"}},
        {"key that would be a header", {"s", "[k", "v"}},
        {"key that would be a comment", {"s", ";k", "v"}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(profile_write(file, args[0], args[1], args[2]), std::nullopt);
        // The answer must be false, so that a refused write is not mistaken for one with nothing
        // to do.
        EXPECT_FALSE(platform::ProfileIndex(file).leaves_unchanged(file, args[0], args[1], args[2]));
    }
    const std::string utf16 = "\xFF\xFE[\0s\0]\0"s;
    // A file that starts with the mark FF FE is refused whole; a line of code page 932 bytes added
    // to it would not be UTF-16.
    EXPECT_EQ(profile_write(utf16, "s", "k", "v"), std::nullopt);
}

TEST(ProfileWrite, HugeLinesAndFilesKeepEveryOtherByte) {
    const std::string megabyte(1 << 20, 'x');
    const std::string long_line_file = "[s]\r\n" + megabyte + "\r\nk=old\r\nlong=" + megabyte;
    EXPECT_EQ(profile_write(long_line_file, "s", "k", "new"),
              "[s]\r\n" + megabyte + "\r\nk=new\r\nlong=" + megabyte);
    // The new key follows the last key line, which is the megabyte one at the end. That line has
    // no line end, so CR LF is put in first.
    EXPECT_EQ(profile_write(long_line_file, "s", "j", "1"), long_line_file + "\r\nj=1\r\n");

    std::string big;
    for (int i = 0; big.size() < 10'000'000; ++i)
        big += "[section" + std::to_string(i) + "]\r\nkey=" + std::to_string(i) + "\r\n; comment line\r\n";
    // The file already ends in CR LF, so the new header follows directly, with no empty line
    // between.
    EXPECT_EQ(profile_write(big, "last", "key", "v"), big + "[last]\r\nkey=v\r\n");
    const auto changed = profile_write(big, "section12345", "key", "changed");
    ASSERT_TRUE(changed.has_value());
    const std::string old_line = "[section12345]\r\nkey=12345\r\n";
    // The brackets make the match exact: section123450 holds the same digits but not the closing ]
    // after them. The expected text is then everything before this block, the new block, and
    // everything after it.
    const std::size_t at = big.find(old_line);
    EXPECT_EQ(*changed,
              big.substr(0, at) + "[section12345]\r\nkey=changed\r\n" + big.substr(at + old_line.size()));
}

// Many writes in random order over a messy file: every name written reads back as its last
// value, and the file's own lines survive.
TEST(ProfileWrite, RandomWritesReadBackOverAMessyFile) {
    // None of these lines may be changed by a write: two are comments, one has no =, and the
    // orphan key stands before the first header, where no section reaches it.
    const std::vector<std::string> kept_lines = {"; header comment", "orphan=before any section",
                                                 "bin\0\xFF\x80"s, "; trailing comment"};
    // CR LF, LF and CR line ends are mixed on purpose, and the last line has none, so adding a
    // section must first end that line.
    std::string file = bom + kept_lines[0] + "\r\n" + kept_lines[1] + "\n[" + hyo + "]\r" + kept_lines[2] +
                       "\r\n\r\n[other]\r\nx = \"1\"\r\n" + kept_lines[3];
    // The first two sections are in the file from the start; the other two come into being with
    // their first write.
    const std::vector<std::string> sections = {hyo, "other", "New", zo};
    const std::vector<std::string> keys = {"x", yo, so, "Key", a_kana};
    // The values include text whose last byte is 5C, a backslash before a double-byte character,
    // an empty value and a quoted one.
    const std::vector<std::string> values = {"", "1", "10000-00-0000", hyo + yo, "C:\\" + kei, "a b", "'q'"};
    // From the positions in sections and keys to the value a read should now give. The key x of
    // [other] is in the file from the start but is checked only once it has been written.
    std::map<std::pair<std::size_t, std::size_t>, std::string> written;
    // The fixed seed and the plain remainder below, instead of a library distribution, give the
    // same writes on every run and with every standard library.
    std::mt19937 random(2024);
    for (int round = 0; round < 400; ++round) {
        const std::size_t s = random() % sections.size();
        const std::size_t k = random() % keys.size();
        const std::string& value = values[random() % values.size()];
        auto next = profile_write(file, sections[s], keys[k], value);
        ASSERT_TRUE(next.has_value());
        file = std::move(*next);
        written[{s, k}] = value == "'q'" ? "q" : value; // the quotes are read off
        // Built anew each round, because the write before it may have moved the lines an older
        // index knows.
        platform::ProfileIndex index(file);
        // There are 4 times 5 names, and those written so far are all read again each round. A
        // write that damages another key is thus caught in the round that did it, not at the end.
        for (const auto& [names, expected] : written) {
            ASSERT_EQ(profile_read(file, sections[names.first], keys[names.second]), expected)
                << "round " << round << " section " << names.first << " key " << names.second;
            ASSERT_EQ(index.read(file, sections[names.first], keys[names.second]), expected)
                << "round " << round << " section " << names.first << " key " << names.second;
        }
    }
    for (const auto& line : kept_lines)
        EXPECT_NE(file.find(line), std::string::npos);
    // The start of the file is unchanged as a block, so nothing was inserted before the first
    // header either.
    EXPECT_TRUE(file.starts_with(bom + kept_lines[0] + "\r\n" + kept_lines[1] + "\n"));
}

// UTF-16LE files: the same rules over UTF-16 characters. Names, values and results are
// UTF-16LE bytes; the file starts with the mark FF FE.
std::string le(std::u16string_view text) {
    std::string bytes;
    // Low byte first whatever the byte order of the machine: 競, 7AF6, becomes F6 7A. Units are
    // copied singly, so an unpaired surrogate goes through unchanged.
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string utf16_file(std::u16string_view text) {
    // Without the mark the UTF-16 functions do not take the bytes for a UTF-16 file: a read gives
    // nothing and a write is refused.
    return "\xFF\xFE" + le(text);
}

TEST(ProfileUtf16, ReadsByTheSameRules) {
    struct Case {
        const char* name;
        std::string file;
        std::u16string_view section;
        std::u16string_view key;
        std::u16string_view expected;
    };
    // Longer than the 79 bytes the code page 932 reader returns at most; the UTF-16 reader does
    // not cut and gives back all 100 characters, 200 bytes.
    const std::u16string hundred(100, u'x');
    // A lone byte at the end of the file does not disturb a read. A write to such a file is
    // refused, as the last test shows.
    const Case cases[] = {
        {"plain", utf16_file(u"[s]\r\nk=v\r\n"), u"s", u"k", u"v"},
        {"Japanese names", utf16_file(u"[出馬表]\r\n札幌=10000-00-0000\r\n"), u"出馬表", u"札幌",
         u"10000-00-0000"},
        {"ASCII case only", utf16_file(u"[Save]\r\nAuto=YES\r\n[ＡＢ]\r\nk=1\r\n"), u"SAVE", u"auto", u"YES"},
        {"full-width letters match only exactly", utf16_file(u"[ＡＢ]\r\nk=1\r\n"), u"ａｂ", u"k", u""},
        {"blanks and quotes", utf16_file(u" [ s ]\r\n\t k \v= \"a b\" \r\n"), u"s", u"k", u"a b"},
        {"LF and CR line ends", utf16_file(u"[s]\rk=1\nj=2"), u"s", u"j", u"2"},
        {"comment is no key", utf16_file(u"[s]\r\n;k=1\r\n"), u"s", u"k", u""},
        {"first section only", utf16_file(u"[s]\r\na=1\r\n[s]\r\nk=2\r\n"), u"s", u"k", u""},
        {"value comes back whole", utf16_file(u"[s]\r\nk=" + hundred), u"s", u"k", hundred},
        {"a lone byte after the last character", utf16_file(u"[s]\r\nk=v") + "\x00"s, u"s", u"k", u"v"},
        {"no mark: no UTF-16 file", le(u"[s]\r\nk=v\r\n"), u"s", u"k", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::profile_read_utf16(c.file, le(c.section), le(c.key)), le(c.expected));
    }
    // The code page 932 reader does not read them, nor the UTF-16 reader a code page 932 file.
    EXPECT_EQ(profile_read(utf16_file(u"[s]\r\nk=v\r\n"), "s", "k"), "");
    EXPECT_EQ(platform::profile_read_utf16("[s]\r\nk=v\r\n", le(u"s"), le(u"k")), "");
}

TEST(ProfileUtf16, WritesChangeOnlyTheirLine) {
    // The texts are given without the mark, which utf16_file adds to both sides; the write
    // therefore has to keep it in front.
    struct Case {
        const char* name;
        std::u16string_view before;
        std::u16string_view section;
        std::u16string_view key;
        std::u16string_view value;
        std::u16string_view after;
    };
    // The last row needs the units copied as they are. A way through UTF-8 would turn the unpaired
    // D800 and DC00 into U+FFFD and change lines the write has no business with.
    const Case cases[] = {
        {"only the mark", u"", u"s", u"k", u"v", u"[s]\r\nk=v\r\n"},
        {"existing key keeps its line end and spelling", u"[S]\n Key = old \n", u"s", u"KEY", u"new",
         u"[S]\nKey=new\n"},
        {"new key after the last key line", u"[s]\r\na=1\r\n; note\r\n", u"s", u"k", u"2",
         u"[s]\r\na=1\r\nk=2\r\n; note\r\n"},
        {"new section after a last line without line end", u"[s]\r\na=1", u"出馬表", u"札幌", u"競",
         u"[s]\r\na=1\r\n[出馬表]\r\n札幌=競\r\n"},
        {"other characters stay, unpaired surrogates and NULs too", u"\xD800;\0\r\n[s]\r\nk=1\r\n\xDC00"sv,
         u"s", u"k", u"2", u"\xD800;\0\r\n[s]\r\nk=2\r\n\xDC00"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = utf16_file(c.before);
        // The edit only describes the change. It must be applied to the same bytes it was computed
        // from, so before is kept in a variable and used for both.
        const auto edit = platform::profile_edit_utf16(before, le(c.section), le(c.key), le(c.value));
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(edit->applied_to(before), utf16_file(c.after));
    }
}

TEST(ProfileUtf16, RefusesWritesThatWouldNotReadBack) {
    const std::string file = utf16_file(u"[s]\r\nk=v\r\n");
    // Plain byte strings here, not UTF-16 views, because two rows need an odd number of bytes,
    // which le cannot produce.
    struct Case {
        const char* name;
        std::string file;
        std::string section;
        std::string key;
        std::string value;
    };
    // The key of one blank is empty once its blanks are stripped. An odd length, in the file or in
    // a name, leaves half a unit at the end, and text written after it would be shifted by one
    // byte.
    const Case cases[] = {
        {"line break in the value", file, le(u"s"), le(u"k"), le(u"a\r\nb")},
        {"= in the key", file, le(u"s"), le(u"a=b"), le(u"v")},
        {"] in the section", file, le(u"a]b"), le(u"k"), le(u"v")},
        {"empty key", file, le(u"s"), le(u" "), le(u"v")},
        {"a file of odd length", file + "x", le(u"s"), le(u"k"), le(u"v")},
        {"a name of odd length", file, le(u"s") + "x", le(u"k"), le(u"v")},
        {"no UTF-16 file", "[s]\r\nk=v\r\n", le(u"s"), le(u"k"), le(u"v")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::profile_edit_utf16(c.file, c.section, c.key, c.value), std::nullopt);
    }
}

} // namespace
