#include "profile/reservation_code.h"

#include <gtest/gtest.h>

namespace {

using profile::Flag;

TEST(ReservationCode, EncodesFlagsAndPaddedFields) {
    struct Case {
        profile::ReservationFields fields;
        const char* code;
    };
    const Case cases[] = {
        {{true, false, true, "96", "8", "31", "3"}, "10196-08-3103"},
        {{false, false, false, "", "", "", ""}, "00000-00-0000"},
        {{true, true, true, "2026", "123", "7", "10"}, "11126-23-0710"}, // only the last two characters count
        {{false, true, false, "97", "1", "5", "2"}, "01097-01-0502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(profile::encode_reservation(c.fields), c.code);
    }
}

TEST(ReservationCode, DecodesPositionsWithoutCheckingForm) {
    EXPECT_TRUE(profile::reserved("110", Flag::Latest));
    EXPECT_TRUE(profile::reserved("110", Flag::Previous));
    EXPECT_FALSE(profile::reserved("110", Flag::DateRange));
    EXPECT_EQ(profile::field("10196-08-3103", 0), "96");
    EXPECT_EQ(profile::field("10196-08-3103", 1), "08");
    EXPECT_EQ(profile::field("10196-08-3103", 2), "31");
    EXPECT_EQ(profile::field("10196-08-3103", 3), "03");
    EXPECT_EQ(profile::date_text("10196-08-3103"), "96-08-31");
    EXPECT_EQ(profile::days_text("10196-08-3103"), "03");
}

TEST(ReservationCode, HandEditedCodesNeverReadAsReservedByAccident) {
    struct Case {
        const char* code;
        bool latest, previous, date_range;
    };
    const Case cases[] = {
        {"", false, false, false},  {"1", true, false, false},    {"2x1", false, false, true},
        {"ｱ1", false, true, false}, {"yes", false, false, false}, {"0010", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(profile::reserved(c.code, Flag::Latest), c.latest);
        EXPECT_EQ(profile::reserved(c.code, Flag::Previous), c.previous);
        EXPECT_EQ(profile::reserved(c.code, Flag::DateRange), c.date_range);
    }
    EXPECT_EQ(profile::date_text("0010"), "0");
    EXPECT_EQ(profile::field("0010", 3), "");
}

} // namespace
