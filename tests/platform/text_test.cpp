/*
 * Runs a table of UTF-8 strings through the count and both cuts, so a cut made by bytes would
 * break the Japanese rows.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

struct CodePointCase {
    const char* text;
    std::size_t count;
    const char* first_seven;
    const char* last_two;
};

TEST(CodePoints, CountsAndCutsByCharacterNotByte) {
    const CodePointCase cases[] = {
        {"", 0, "", ""},
        {"5", 1, "5", "5"},
        {"出馬表", 3, "出馬表", "馬表"},
        {"競走馬＋出馬表", 7, "競走馬＋出馬表", "馬表"},
        {"出馬表　　　　　　　", 10, "出馬表　　　　", "　　"},
        {"10196-08-3103", 13, "10196-0", "03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::code_point_count(c.text), c.count);
        // Seven of three characters is all three: a text shorter than the cut comes back whole.
        EXPECT_EQ(platform::first_code_points(c.text, 7), c.first_seven);
        EXPECT_EQ(platform::last_code_points(c.text, 2), c.last_two);
    }
}

} // namespace
