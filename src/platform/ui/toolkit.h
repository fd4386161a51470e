#pragma once

#include "platform/ui/types.h"

#include <functional>
#include <string_view>

namespace platform::ui {

class Control;
class Form;
class MenuItem;

// What a control or form tells its toolkit has changed, so that a native widget can follow.
enum class Property {
    Caption,
    Text,
    Value,
    Enabled,
    Visible,
    Items,
    ListIndex,
    Checked,
    Pointer,
    Place,
    Focus,
    Drive,
    Path,
    AccessibleName,
    TabStop,
};

// The host side of the forms: shows them, runs their modal loops, shows message boxes and
// mirrors property changes into native widgets. The forms hold the truth; a toolkit only
// reflects it and turns user actions into the controls' events. Headless in tests; the Win32
// toolkit on Windows and the Qt one on Linux for real.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Loads the main form, shows it and serves events until the program ends. A ProgramEnd
    // from the form's Load (a start-up that ends after its message) ends it before any window
    // shows. Returns 1 when the program ended after a message that it cannot go on, otherwise 0.
    virtual int run(Form& main_form) = 0;

    // The main window: shown and left open; run() then serves its events.
    virtual void show(Form& form) = 0;
    // Returns once the form is closed. If the program was ended while it was open (a ProgramEnd
    // from one of its handlers), rethrows ProgramEnd so that the opener stops too.
    virtual void show_modal(Form& form) = 0;
    // The form was closed (unloaded): hide it, end its modal loop, let go of its widgets.
    virtual void form_closed(Form& form) = 0;

    // Exclamation icon, one OK button; returns when it is dismissed.
    virtual void message_box(std::string_view text, std::string_view title) = 0;

    // Runs `work` to its end, for a handler that must wait for the system (a started program
    // told loaded or not) and rethrows what it threw. A toolkit with windows runs it on a thread
    // of its own while the windows keep painting and answering the system; the user's clicks and
    // keys wait in the queue until it is done, as for any busy program. `work` touches no form.
    // Without windows it simply runs.
    virtual void run_busy(const std::function<void()>& work) { work(); }

    // The screen and a form's border, caption and menu bar, in twips.
    virtual Size screen_size() const = 0;
    virtual Size frame_extent(const Form& form) const = 0;

    virtual void set_screen_pointer(MousePointer pointer) = 0;
    virtual MousePointer screen_pointer() const = 0;

    virtual void control_changed(Control& control, Property property) = 0;
    virtual void menu_changed(MenuItem& item, Property property) = 0;
    virtual void form_changed(Form& form, Property property) = 0;
};

} // namespace platform::ui
