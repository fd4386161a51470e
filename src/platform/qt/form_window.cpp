#include "platform/qt/form_window.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/look.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/qt_toolkit.h"

#include <QCloseEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace platform::qt {

namespace {

Qt::WindowFlags window_flags(ui::TitleButtons buttons) {
    const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (buttons) {
    case ui::TitleButtons::None:
        return Qt::Dialog | titled;
    case ui::TitleButtons::MinimiseOnly:
        return Qt::Window | titled | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
               Qt::WindowCloseButtonHint;
    case ui::TitleButtons::All:
        return Qt::Window | titled | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
               Qt::WindowCloseButtonHint;
    }
    return Qt::Window | titled;
}

// A ring in the highlight colour just outside the focused control, so that a check box without a
// caption or a list shows its focus as plainly as a button does. Qt keeps a focus frame out of
// the accessibility tree and lets the mouse through it.
class FocusMark : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
};

} // namespace

FormWindow::FormWindow(QtToolkit& toolkit, ui::Form& form)
    : QWidget(nullptr, window_flags(form.design().buttons)), m_toolkit(toolkit), m_form(&form) {
    const auto& design = form.design();
    setObjectName(to_qstring(form.name()));
    set_accessible_role(*this,
                        form.role() == ui::WindowRole::Dialog ? QAccessible::Dialog : QAccessible::Window);
    follow_caption();
    if (design.shows_icon)
        setWindowIcon(toolkit.program_icon());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is exactly the client area and the menu bar: it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (!form.menus().empty()) {
        m_menu_bar = new QMenuBar(this);
        layout->setMenuBar(m_menu_bar);
        m_menus = std::make_unique<MenuBarView>(*this, *m_menu_bar);
    }
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client_area"));
    m_client->setFixedSize(to_pixels(design.client));
    m_client->setFont(to_qfont(design.font));
    if (design.back_colour) {
        QPalette palette = m_client->palette();
        palette.setColor(QPalette::Window, to_qcolor(*design.back_colour));
        m_client->setPalette(palette);
        m_client->setAutoFillBackground(true);
    }
    layout->addWidget(m_client);

    for (ui::Control* control : form.controls())
        make_view(*control);
    m_focus_mark = new FocusMark(m_client);
    set_tab_order();
    follow_pointer();
    follow_enabled();
}

FormWindow::~FormWindow() {
    detach();
    if (m_focus_mark)
        m_focus_mark->setWidget(nullptr);
    // The widgets go first, while the views they call back into still exist.
    delete m_client;
    delete m_menu_bar;
}

void FormWindow::detach() {
    m_form = nullptr;
}

void FormWindow::deliver(const std::function<void()>& action) {
    if (m_form)
        m_toolkit.deliver(action);
}

ControlView& FormWindow::make_view(ui::Control& control) {
    if (auto found = m_views.find(&control); found != m_views.end())
        return *found->second;
    QWidget* parent = control.container() ? make_view(*control.container()).child_parent() : m_client;
    auto view = view_factory(control.kind())(*this, control, parent);
    view->update_all();
    view->widget()->installEventFilter(this);
    m_focus_sources[view->widget()] = &control;
    return *m_views.emplace(&control, std::move(view)).first->second;
}

ControlView* FormWindow::view(const ui::Control& control) const {
    auto found = m_views.find(&control);
    return found == m_views.end() ? nullptr : found->second.get();
}

// Qt's own chain, which picks the focus when a window is activated with none, in the form's order.
void FormWindow::set_tab_order() {
    QWidget* previous = nullptr;
    for (ui::Control* control : m_form->reading_order()) {
        QWidget* widget = view(*control)->widget();
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void FormWindow::control_changed(ui::Control& control, ui::Property property) {
    if (ControlView* shown = view(control))
        shown->update(property);
}

void FormWindow::menu_changed(ui::MenuItem& item, ui::Property property) {
    if (m_menus)
        m_menus->update(item, property);
}

void FormWindow::follow_caption() {
    setWindowTitle(to_qstring(m_form->caption()));
    setAccessibleName(to_qstring(m_form->caption()));
}

void FormWindow::follow_place() {
    move(to_pixels(m_form->left()), to_pixels(m_form->top()));
}

void FormWindow::follow_pointer() {
    if (const auto shape = cursor_shape(m_form->pointer()))
        setCursor(*shape);
    else
        unsetCursor();
}

void FormWindow::follow_enabled() {
    setEnabled(m_form->enabled());
}

void FormWindow::follow_focus() {
    if (!m_form || !m_form->focused())
        return;
    if (ControlView* focused = view(*m_form->focused()))
        focused->widget()->setFocus(Qt::OtherFocusReason);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (!m_form) {
        event->accept();
        return;
    }
    // A form closes only by its own close(); the close box asks the form, which decides.
    event->ignore();
    deliver([this] { m_form->click_close_box(); });
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto found = m_focus_sources.find(watched); found != m_focus_sources.end()) {
            // The mark first: a GotFocus handler may move the focus on at once.
            if (m_focus_mark)
                m_focus_mark->setWidget(static_cast<QWidget*>(watched));
            ui::Control* control = found->second;
            deliver([this, control] { m_form->focus_arrived(*control); });
        }
        break;
    case QEvent::FocusOut:
        if (m_focus_mark && m_focus_mark->widget() == watched)
            m_focus_mark->setWidget(nullptr);
        break;
    case QEvent::KeyPress:
        if (m_focus_sources.count(watched) && take_key(static_cast<const QKeyEvent&>(*event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Esc presses the form's cancel button and Return a focused button, before the control's widget
// sees the key: a text box's key filter never gets an Esc that the form has a use for.
bool FormWindow::take_key(const QKeyEvent& event) {
    if (!m_form || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (event.key() == Qt::Key_Escape && m_form->cancel_button()) {
        deliver([this] { m_form->press_escape(); });
        return true;
    }
    const ui::Control* focused = m_form->focused();
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && focused &&
        focused->kind() == ui::ControlKind::Button) {
        deliver([this] { m_form->press_return(); });
        return true;
    }
    return false;
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    if (!take_key(*event))
        QWidget::keyPressEvent(event);
}

// Tab and Shift+Tab, from any control of the window, follow the form's reading order. Qt also
// comes here to move the focus off a control that is being hidden or disabled.
bool FormWindow::focusNextPrevChild(bool next) {
    m_focus_reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    deliver(
        [this, next] { m_form->press_tab(next ? ui::TabDirection::Forward : ui::TabDirection::Backward); });
    m_focus_reason = Qt::OtherFocusReason;
    return true;
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && m_form)
        m_toolkit.window_state_changed(*this);
    QWidget::changeEvent(event);
}

} // namespace platform::qt
