#pragma once

#include "app/frm_main.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace reservation_tests {

// The main window over a freshly reset profile, loaded and shown as at start-up. The editors
// are opened through its buttons, so each test also runs the opener's refresh of the list.
struct MainWindowFixture : ::testing::Test {
    test_support::HeadlessApp app;
    app::FRM_MAIN main{app.toolkit, app.profile, app.state, app.host};

    void SetUp() override {
        app.install_terminal_profile();
        main.load();
        app.toolkit.show(main);
    }

    std::string value(std::string_view section, std::string_view key) const {
        return app.value(section, key);
    }
};

// A control of a form by its table name; fails the test (and throws) when it is missing or of
// another kind.
template <class C> C& control(const platform::ui::Form& form, const std::string& name) {
    auto* found = dynamic_cast<C*>(form.find_control(name));
    if (!found) {
        ADD_FAILURE() << "no control " << name;
        throw std::logic_error("no control " + name);
    }
    return *found;
}

// The user types `text` into the box, one key at a time.
inline void type(platform::ui::TextBox& box, std::string_view text) {
    for (char c : text)
        box.type_key(static_cast<unsigned char>(c));
}

} // namespace reservation_tests
