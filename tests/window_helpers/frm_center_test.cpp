/*
 * Runs FRM_CENTER on a form of a headless toolkit, then checks the form's position against the
 * screen size and the pointer changes the toolkit recorded.
 */
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "window_helpers/frm_center.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrmCenter, CentresTheOuterWindowWithTheHourglassMeanwhile) {
    platform::ui::HeadlessToolkit toolkit;
    platform::ui::Form form(toolkit, {.name = "F", .caption = "", .client = {4500, 1800}});
    window_helpers::FRM_CENTER(form);
    const auto screen = toolkit.screen_size();
    EXPECT_EQ(form.left(), screen.width / 2 - form.width() / 2);
    EXPECT_EQ(form.top(), screen.height / 2 - form.height() / 2);
    EXPECT_GT(form.height(), 1800); // the caption counts
    using platform::ui::MousePointer;
    // The whole history is compared, so an extra, missing or reordered pointer change fails too.
    EXPECT_EQ(toolkit.screen_pointer_history(),
              (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
}

} // namespace
