/*
 * Checks what a console program gets from the toolkit its windows code is written against:
 * messages go to a stream as lines or on to another toolkit, and they are counted either way.
 * Forms and controls can still be built on it, but showing a form is an error.
 */
#include "platform/ui/console.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

TEST(ConsoleToolkitTest, MessagesBecomeLinesOfTitleAndText) {
    std::ostringstream out;
    platform::ui::ConsoleToolkit toolkit(out);
    toolkit.message_box("何もダウンロード予約されていません", "RACEFEED");
    toolkit.message_box("一行目\r二行目\r\n三行目\n四行目", "RACEFEED");
    // A lone CR, a CRLF pair and a lone LF each end one line; the title stands only before the
    // first.
    EXPECT_EQ(out.str(), "RACEFEED: 何もダウンロード予約されていません\n"
                         "RACEFEED: 一行目\n二行目\n三行目\n四行目\n");
    EXPECT_EQ(toolkit.message_count(), 2);
}

TEST(ConsoleToolkitTest, WithNowhereToPrintMessagesAreAnotherToolkitsMessageBoxes) {
    platform::ui::HeadlessToolkit windows;
    platform::ui::ConsoleToolkit toolkit(windows);
    toolkit.message_box("一行目\r\n二行目", "RACEFEED");
    ASSERT_EQ(windows.messages().size(), 1u);
    EXPECT_EQ(windows.messages()[0].text, "一行目\r\n二行目");
    EXPECT_EQ(windows.messages()[0].title, "RACEFEED");
    EXPECT_EQ(toolkit.message_count(), 1);
}

TEST(ConsoleToolkitTest, AFormCanHoldControlsButNeverShows) {
    std::ostringstream out;
    platform::ui::ConsoleToolkit toolkit(out);
    platform::ui::Form form(toolkit, {.name = "F", .caption = "", .client = {}});
    platform::ui::ListBox list(form, "List1", {});
    list.add_item("騎手（現役）");
    EXPECT_EQ(list.list_count(), 1);
    EXPECT_THROW(toolkit.show(form), std::logic_error);
    EXPECT_THROW(toolkit.show_modal(form), std::logic_error);
}

} // namespace
