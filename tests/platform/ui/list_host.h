/*
 * Puts both lists on one form over one host and counts their changes, so that a test can tell a
 * real change from a call that had no effect. Nothing here joins the two: picking a drive does not
 * move the folder list.
 */
#pragma once

#include "platform/host.h"
#include "platform/ui/drive_list.h"
#include "platform/ui/folder_list.h"
#include "platform/ui/form.h"
#include "platform/ui/headless.h"
#include "support/temp_system.h"

namespace test_support {

// A form holding one drive list and one folder list over a host, counting Change.
struct ListHost : platform::ui::Form {
    ListHost(platform::ui::Toolkit& toolkit, const platform::Host& host)
        : Form(toolkit, {.name = "HOST",
                         .caption = "",
                         .client = {3600, 3000},
                         .buttons = platform::ui::TitleButtons::None,
                         .shows_icon = false,
                         .font = {},
                         .back_colour = std::nullopt}),
          drives(*this, "Drive1", {0, 2400, 3255, 300}, host),
          folders(*this, "Dir1", {0, 0, 3255, 1290}, host) {
        // The counters are attached once both lists are built, so what the lists choose at the
        // start is not counted.
        drives.on_change = [this] { ++drive_changes; };
        folders.on_change = [this] { ++path_changes; };
    }

    platform::ui::DriveList drives;
    platform::ui::FolderList folders;
    int drive_changes = 0;
    int path_changes = 0;
};

} // namespace test_support
