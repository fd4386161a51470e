#pragma once

#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <array>

namespace app {

// The version window: the program's name, version and notice, closed by its OK button.
class FRM_VERSION : public platform::ui::Form {
public:
    explicit FRM_VERSION(platform::ui::Toolkit& toolkit);

    platform::ui::Image Image1;
    std::array<platform::ui::Label, 5> Label1;
    platform::ui::Button Command1;

protected:
    void on_load() override;
};

} // namespace app
