#include "platform/profile_store/profile_file_rules.h"
#include "platform/profile_store/profile_utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
namespace files = platform::profile_files;

TEST(ProfileUtf16Conversion, EveryCharacterBothWays) {
    const std::string utf8 = "A競ｱ😀é";
    const std::string utf16 = "A\0\xF6\x7A\x71\xFF\x3D\xD8\x00\xDE\xE9\0"s;
    EXPECT_EQ(platform::utf8_to_utf16le(utf8), utf16);
    EXPECT_EQ(platform::utf16le_to_utf8(utf16), utf8);
    // What has no character becomes U+FFFD.
    EXPECT_EQ(platform::utf8_to_utf16le("a\xFF\xE7\xAB"), "a\0\xFD\xFF\xFD\xFF\xFD\xFF"s);
    EXPECT_EQ(platform::utf16le_to_utf8("\x00\xD8"
                                        "a\0\x00\xDC"s),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::utf16le_to_utf8("a\0b"s), "a\xEF\xBF\xBD");
}

TEST(ProfileFileRules, ReadsAreTrustedWhenNothingCanHaveChangedThem) {
    constexpr std::int64_t second = 1'000'000'000;
    const std::int64_t opened = 1'700'000'000 * second;
    const files::FileStamp old_file{1, 2, 100, opened - 60 * second + 5, opened - 60 * second + 5};
    files::FileStamp just_written = old_file;
    just_written.modified = just_written.changed = opened - second / 100;
    files::FileStamp just_replaced = just_written; // by a writer of the store, which marks its files
    just_replaced.modified = files::marked_write_time(just_written.modified, 1);
    files::FileStamp written_before = old_file;
    written_before.modified = written_before.changed = opened - second / 2;
    files::FileStamp mode_changed = old_file;
    mode_changed.changed = opened - second;
    files::FileStamp whole_seconds = old_file;
    whole_seconds.modified = whole_seconds.changed = opened - 3 * second;
    files::FileStamp in_the_future = old_file;
    in_the_future.modified = opened + 60 * second;
    struct Case {
        const char* name;
        files::FileStamp stamp;
        std::size_t bytes_read;
        files::ReadCheck expected;
    };
    const Case cases[] = {
        {"unchanged for a minute", old_file, 100, files::ReadCheck::Settled},
        {"fewer bytes than its size", old_file, 60, files::ReadCheck::Changing},
        {"more bytes than its size", old_file, 101, files::ReadCheck::Changing},
        {"written a moment ago, maybe by a writer paused halfway", just_written, 100,
         files::ReadCheck::Rewriting},
        {"replaced a moment ago by a writer of the store", just_replaced, 100, files::ReadCheck::Recent},
        {"written half a second ago", written_before, 100, files::ReadCheck::Recent},
        {"only its status changed a second ago", mode_changed, 100, files::ReadCheck::Settled},
        {"three seconds ago, times in whole seconds", whole_seconds, 100, files::ReadCheck::Recent},
        {"times ahead of the clock", in_the_future, 100, files::ReadCheck::Recent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::check_read(c.stamp, c.bytes_read, opened), c.expected);
    }
    // A file found Rewriting is read again once its bytes are quiet_period old, the wait in whole
    // milliseconds and one more, so that the last fraction of the period is waited for too: a
    // shorter sleep ends at once under Windows.
    using std::chrono::milliseconds;
    EXPECT_EQ(files::quiet_wait(just_written, opened), files::quiet_period - milliseconds(9));
    files::FileStamp almost_quiet = old_file;
    almost_quiet.modified = almost_quiet.changed =
        opened - std::chrono::nanoseconds(files::quiet_period - std::chrono::microseconds(400)).count();
    EXPECT_EQ(files::quiet_wait(almost_quiet, opened), milliseconds(2));
    EXPECT_EQ(files::quiet_wait(written_before, opened), std::chrono::nanoseconds(0));
    EXPECT_EQ(files::quiet_wait(in_the_future, opened), files::quiet_period + milliseconds(1));
    EXPECT_TRUE(files::may_be_filling(0));
    EXPECT_TRUE(files::may_be_filling(8192));
    EXPECT_FALSE(files::may_be_filling(8193));
}

TEST(ProfileFileRules, TemporaryNamesTellTheirWriter) {
    const std::string name = files::temporary_name("RACEFEED.INI", 4242, 987654321);
    EXPECT_TRUE(name.starts_with(".RACEFEED.INI.4242.")) << name;
    EXPECT_EQ(name.size(), std::string(".RACEFEED.INI.4242.").size() + 6);
    EXPECT_EQ(files::temporary_owner(name), 4242u);
    EXPECT_NE(files::temporary_name("RACEFEED.INI", 4242, 1), files::temporary_name("RACEFEED.INI", 4242, 2));
    for (const char* other :
         {"RACEFEED.INI", ".RACEFEED.INI.abcdef", ".RACEFEED.INI.12.abc-ef", ".x.12.abcde", "..12.abcdef",
          ".RACEFEED.INI.0.abcdef", ".RACEFEED.INI.1x2.abcdef"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(files::temporary_owner(other), std::nullopt);
    }
}

} // namespace
