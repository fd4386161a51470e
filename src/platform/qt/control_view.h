#pragma once

#include "platform/ui/control.h"
#include "platform/ui/toolkit.h"

#include <QWidget>

#include <memory>

namespace platform::qt {

class FormWindow;

// The native widget of one control, made from the control's current state and kept in line
// with it as the control reports changes. User actions on the widget become the control's own
// methods (click, select, ...), always through FormWindow::deliver. A view keeps no state of
// its own; the control holds the truth.
class ControlView {
public:
    ControlView(FormWindow& window, ui::Control& control, QWidget* widget);
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    ui::Control& control() const { return m_control; }
    QWidget* widget() const { return m_widget; }
    // Where the widgets of the controls inside a frame go.
    virtual QWidget* child_parent() const { return m_widget; }

    // Follows one property. This base handles what every control has (enabled, visible,
    // place, pointer, focus, font and colours); views add their own and call it.
    virtual void update(ui::Property property);
    // Everything at once, once the view is made.
    void update_all();

protected:
    FormWindow& window() const { return m_window; }
    virtual void apply_place();
    // The widget that shows the pointer (a scroll area's viewport).
    virtual QWidget* pointer_widget() const { return m_widget; }

private:
    void apply_colours();

    FormWindow& m_window;
    ui::Control& m_control;
    QWidget* m_widget;
};

// Makes the view of one control, its widget a child of `parent`.
using ViewFactory = std::unique_ptr<ControlView> (*)(FormWindow& window, ui::Control& control,
                                                     QWidget* parent);

// The factory for each kind of control (view_table.cpp). A kind without a view of its own
// gets a plain placeholder widget that still takes its place, name and state.
ViewFactory view_factory(ui::ControlKind kind);

std::unique_ptr<ControlView> make_button_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_check_box_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_text_box_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_label_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_frame_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_list_box_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_image_view(FormWindow& window, ui::Control& control, QWidget* parent);
std::unique_ptr<ControlView> make_placeholder_view(FormWindow& window, ui::Control& control, QWidget* parent);

} // namespace platform::qt
