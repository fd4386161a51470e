/*
 * Pairs simple controls with Qt widgets and keeps both sides in step. A change in a control
 * reaches its view as update(property), which copies the new value into the widget and then passes
 * the same property on to ControlView for the shared handling. User clicks go the other way: the
 * widget's signal or callback runs the control's click() inside the window's deliver(), and the
 * resulting change comes back through update(). The make_ functions at the end are the way in from
 * outside, since the view classes are local to this unit.
 */
#include "platform/qt/accessibility.h"
#include "platform/qt/control_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/look.h"
#include "platform/qt/qt_toolkit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

#include <functional>

namespace platform::qt {

namespace {

class ButtonView : public ControlView {
public:
    // The widget is also the context object of the connection, so Qt drops the connection, and
    // with it the captured this, when the widget is destroyed.
    ButtonView(FormWindow& window, ui::Button& button, QWidget* parent)
        : ControlView(window, button, new QPushButton(parent)), m_button(button) {
        auto* widget = static_cast<QPushButton*>(this->widget());
        // Inside a dialog Qt makes push buttons auto-default, and Enter would then press whichever
        // button has the focus.
        widget->setAutoDefault(false);
        QObject::connect(widget, &QPushButton::clicked, widget,
                         [this] { this->window().deliver([this] { m_button.click(); }); });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Caption)
            static_cast<QPushButton*>(this->widget())->setText(to_qstring(m_button.caption()));
        ControlView::update(property);
    }

private:
    ui::Button& m_button;
};

// A check box that never ticks itself: a click asks the control, and the tick follows the
// control's value. A click anywhere in its rectangle counts, as on a classic check box, not
// only on the box and its caption.
class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(QWidget* parent, std::function<void()> on_toggle)
        : QCheckBox(parent), m_on_toggle(std::move(on_toggle)) {}

protected:
    // Qt calls this on a click to advance the tick, and the base class would flip it at once. Here
    // the click just runs the callback. With the value at 0, the control's click() sets it to 1,
    // and the tick appears when update(Value) calls setChecked(true). If the control takes no
    // input, its value and the tick both stay as they were.
    void nextCheckState() override { m_on_toggle(); }
    // The base class tests the style's own click area, which can be smaller than the widget.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    std::function<void()> m_on_toggle;
};

class CheckBoxView : public ControlView {
public:
    // The callback captures this before the base class and m_box are set up. That works because
    // the widget's constructor merely stores it; it first runs on a later click.
    CheckBoxView(FormWindow& window, ui::CheckBox& box, QWidget* parent)
        : ControlView(window, box, new CheckBoxWidget(parent, [this] { toggle(); })), m_box(box) {}

    void update(ui::Property property) override {
        auto* widget = static_cast<QCheckBox*>(this->widget());
        if (property == ui::Property::Caption) {
            widget->setText(to_qstring(m_box.caption()));
        } else if (property == ui::Property::Value) {
            // Any value other than 1 shows as unticked. setChecked does not go through
            // nextCheckState, so mirroring a value does not start another click.
            widget->setChecked(m_box.value() == 1);
        }
        ControlView::update(property);
    }

private:
    void toggle() {
        window().deliver([this] { m_box.click(); });
    }

    ui::CheckBox& m_box;
};

class LabelView : public ControlView {
public:
    // Sizing, border and background are read once, here; update() deals with the caption and
    // leaves the rest to ControlView.
    LabelView(FormWindow& window, ui::Label& label, QWidget* parent)
        : ControlView(window, label, new QLabel(parent)), m_label(label) {
        auto* widget = static_cast<QLabel*>(this->widget());
        // By default QLabel guesses the format, and a caption that looks like markup would be
        // rendered as rich text.
        widget->setTextFormat(Qt::PlainText);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label that fits its text has to grow sideways with it; with wrapping on, adjustSize()
        // could break the caption into several lines.
        widget->setWordWrap(label.sizing() == ui::LabelSize::Fixed);
        widget->setMargin(0);
        if (label.border() == ui::Border::FixedSingle) {
            widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget->setLineWidth(1);
        }
        // A transparent label paints no background of its own; an opaque one with a colour
        // gets it filled (ControlView).
        if (label.background() == ui::Background::Transparent)
            widget->setAutoFillBackground(false);
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Caption) {
            auto* widget = static_cast<QLabel*>(this->widget());
            widget->setText(to_display_text(m_label.caption()));
            // The size of a FitsText label depends on its caption, so it is measured again, after
            // setText() because adjustSize() works from the text the widget holds.
            apply_place();
        }
        ControlView::update(property);
    }

protected:
    // For a FitsText label just the top left corner of the control's place counts, and its width
    // and height are ignored in favour of the measured text. A Fixed label takes the whole
    // rectangle.
    void apply_place() override {
        if (m_label.sizing() == ui::LabelSize::FitsText) {
            const QRect place = to_pixels(m_label.place());
            widget()->move(place.topLeft());
            widget()->adjustSize();
        } else {
            ControlView::apply_place();
        }
    }

private:
    ui::Label& m_label;
};

// A frame as the classic forms draw it: an etched rectangle whose top line runs through the
// middle of the caption, the caption on the window's background. Cheaper to paint than the
// style's group box panel, which scales a pixmap over the whole frame.
class FrameWidget : public QWidget {
public:
    using QWidget::QWidget;

    void set_caption(const QString& caption) {
        m_caption = caption;
        update();
    }

protected:
    // The order of painting matters: the etched line first, then a filled strip that interrupts
    // it, then the caption on that strip. With a font 16 pixels high in a frame 100 high, the line
    // starts at y = 8 and its rectangle is 92 high, so it still ends at the bottom edge, while the
    // caption fills y = 0 to 16 and is centred on the line.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        qDrawShadeRect(&painter, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
        if (m_caption.isEmpty())
            return;
        const int indent = metrics.averageCharWidth();
        // The 2 extra pixels leave a gap of one on either side of the text, which is drawn one
        // pixel in. A caption 40 wide at indent 6 clears 42 pixels from x = 6, and its text starts
        // at x = 7.
        const QRect caption(indent, 0, metrics.horizontalAdvance(m_caption) + 2, metrics.height());
        painter.fillRect(caption, palette().brush(backgroundRole()));
        // The palette group is chosen by hand because the painter would not grey the caption of a
        // disabled frame by itself.
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(caption.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    }

private:
    QString m_caption;
};

class FrameView : public ControlView {
public:
    FrameView(FormWindow& window, ui::Frame& frame, QWidget* parent)
        : ControlView(window, frame, new FrameWidget(parent)), m_frame(frame) {
        // FrameWidget is a bare QWidget, which does not present itself as a group to assistive
        // tools, so the role is set explicitly.
        set_accessible_role(*widget(), QAccessible::Grouping);
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Caption)
            static_cast<FrameWidget*>(this->widget())->set_caption(to_qstring(m_frame.caption()));
        ControlView::update(property);
    }

private:
    ui::Frame& m_frame;
};

class ImageView : public ControlView {
public:
    ImageView(FormWindow& window, ui::Image& image, QWidget* parent)
        : ControlView(window, image, new QLabel(parent)) {
        static_cast<QLabel*>(widget())->setAlignment(Qt::AlignCenter);
    }

protected:
    // The base class has to place the widget first, because the picture is made for the size the
    // widget then has. Doing it here also renews the picture whenever the place is applied again.
    // The device pixel ratio keeps it sharp: 32 by 32 at ratio 2 asks for 64 by 64 real pixels.
    void apply_place() override {
        ControlView::apply_place();
        // ProgramIcon is the only picture the windows show.
        const QSize size = widget()->size();
        static_cast<QLabel*>(widget())->setPixmap(
            window().toolkit().program_icon().pixmap(size, widget()->devicePixelRatioF()));
    }
};

} // namespace

// Like the other factories with a cast, this one does not check the control's type. The caller
// must pick the factory by the control's kind, as view_factory does; a wrong pairing is undefined
// behaviour.
std::unique_ptr<ControlView> make_button_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<ButtonView>(window, static_cast<ui::Button&>(control), parent);
}

std::unique_ptr<ControlView> make_check_box_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<CheckBoxView>(window, static_cast<ui::CheckBox&>(control), parent);
}

std::unique_ptr<ControlView> make_label_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<LabelView>(window, static_cast<ui::Label&>(control), parent);
}

std::unique_ptr<ControlView> make_frame_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<FrameView>(window, static_cast<ui::Frame&>(control), parent);
}

std::unique_ptr<ControlView> make_image_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<ImageView>(window, static_cast<ui::Image&>(control), parent);
}

// A plain ControlView over an empty widget: it gets the shared handling of properties but shows no
// content of its own. No cast is needed, so it suits a control of any kind.
std::unique_ptr<ControlView> make_placeholder_view(FormWindow& window, ui::Control& control,
                                                   QWidget* parent) {
    return std::make_unique<ControlView>(window, control, new QWidget(parent));
}

} // namespace platform::qt
