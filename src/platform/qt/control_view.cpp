#include "platform/qt/control_view.h"

#include "platform/qt/form_window.h"
#include "platform/qt/look.h"

#include <QPalette>

namespace platform::qt {

ControlView::ControlView(FormWindow& window, ui::Control& control, QWidget* widget)
    : m_window(window), m_control(control), m_widget(widget) {
    m_widget->setObjectName(to_qstring(control.name()));
    m_widget->setFont(to_qfont(control.font()));
}

void ControlView::update_all() {
    apply_colours();
    // The place before the visibility: a widget shown before it has a size is first sized to
    // its size hint, which measures its text for nothing.
    for (auto property :
         {ui::Property::Caption, ui::Property::Text, ui::Property::Value, ui::Property::Items,
          ui::Property::ListIndex, ui::Property::Drive, ui::Property::Path, ui::Property::Enabled,
          ui::Property::TabStop, ui::Property::Place, ui::Property::Visible, ui::Property::Pointer})
        update(property);
}

void ControlView::update(ui::Property property) {
    switch (property) {
    case ui::Property::Enabled:
        m_widget->setEnabled(m_control.enabled());
        break;
    case ui::Property::Visible:
        m_widget->setVisible(m_control.visible());
        break;
    case ui::Property::Place:
        apply_place();
        break;
    case ui::Property::Pointer:
        if (const auto shape = cursor_shape(m_control.pointer()))
            pointer_widget()->setCursor(*shape);
        else
            pointer_widget()->unsetCursor();
        break;
    case ui::Property::Focus:
        m_widget->setFocus(m_window.focus_reason());
        break;
    case ui::Property::Caption:
    case ui::Property::Text:
    case ui::Property::AccessibleName:
        // A name that follows a caption or a text follows its changes.
        m_widget->setAccessibleName(to_qstring(m_control.accessible_name()));
        break;
    case ui::Property::TabStop:
        // Tab itself is the form's (FormWindow::focusNextPrevChild); the policy keeps Qt's own
        // focus chain the same and lets a click focus a control that is no tab stop.
        if (m_control.can_take_focus())
            m_widget->setFocusPolicy(m_control.tab_stop() == ui::TabStop::Yes ? Qt::StrongFocus
                                                                              : Qt::ClickFocus);
        break;
    default:
        break;
    }
}

void ControlView::apply_place() {
    m_widget->setGeometry(to_pixels(m_control.place()));
}

void ControlView::apply_colours() {
    const auto fore = m_control.fore_colour();
    const auto back = m_control.back_colour();
    if (!fore && !back)
        return;
    QPalette palette = m_widget->palette();
    if (fore) {
        // Active and inactive only: a greyed control keeps the style's greyed text.
        for (auto group : {QPalette::Active, QPalette::Inactive})
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, to_qcolor(*fore));
    }
    if (back) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, to_qcolor(*back));
    }
    m_widget->setPalette(palette);
    if (back)
        m_widget->setAutoFillBackground(true);
}

} // namespace platform::qt
