#include "platform/error.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

namespace {

using test_support::HeadlessApp;

TEST(Profile, StrictReadOfAnEmptyValueShowsItsMessageAndEndsTheProgram) {
    HeadlessApp app;
    app.profile.INI_WRITE("SAVE", "AUTO", "");
    bool after_read = false;
    auto read = [&] {
        app.profile.INI_READ("SAVE", "AUTO");
        after_read = true;
    };
    EXPECT_THROW(read(), platform::ProgramEnd);
    EXPECT_FALSE(after_read);
    ASSERT_EQ(app.toolkit.messages().size(), 1u);
    EXPECT_EQ(app.toolkit.messages()[0].text, "RACEFEED.INIが正常に読み込めませんでした");
    EXPECT_EQ(app.toolkit.messages()[0].title, "RACEFEED");
    // The plain lookup sees the same key as an ordinary empty answer.
    EXPECT_EQ(app.profile.lookup("SAVE", "AUTO"), "");
}

TEST(Profile, StrictReadReturnsJapaneseValuesExactly) {
    HeadlessApp app;
    app.profile.INI_WRITE("出馬表", "札幌", "C:\\競馬");
    EXPECT_EQ(app.profile.INI_READ("出馬表", "札幌"), "C:\\競馬");
    EXPECT_TRUE(app.toolkit.messages().empty());
}

TEST(Profile, LookupReadsTheTerminalsProfile) {
    HeadlessApp app;
    app.install_terminal_profile("D:\\DATA");
    EXPECT_EQ(app.profile.lookup(profile::HIDETERM_INI, "HideTerm", "DOWNLOADPATH"), "D:\\DATA");
    EXPECT_EQ(app.profile.lookup("DOWNLOAD", "PATH"), "");
}

} // namespace
