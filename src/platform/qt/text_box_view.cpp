#include "platform/qt/control_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/look.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QValidator>

#include <functional>

namespace platform::qt {

namespace {

// The character code a key press types, as the text box's key filter sees it: 8 backspace,
// 13 Enter, 27 Esc, 1-26 Ctrl+letter, otherwise the character typed. 0 for keys that type
// nothing (arrows, Delete, function keys), which never reach the filter.
int character_code(const QKeyEvent& event) {
    const auto modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event.key()) {
    case Qt::Key_Backspace:
        return modifiers == 0 ? 8 : 0;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == 0 ? 13 : 0;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    if (modifiers == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    if (modifiers != 0)
        return 0;
    const QString text = event.text();
    if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127)
        return 0;
    return text[0].unicode();
}

// Text that does not arrive by typing (paste, drop, an input method) is taken only whole and
// only when the control accepts it.
class TextBoxValidator : public QValidator {
public:
    TextBoxValidator(QObject* parent, FormWindow& window, const ui::TextBox& box)
        : QValidator(parent), m_window(window), m_box(box) {}

    State validate(QString& input, int&) const override {
        if (!m_window.form())
            return Invalid;
        return m_box.accepts(to_utf8(input)) ? Acceptable : Invalid;
    }

private:
    FormWindow& m_window;
    const ui::TextBox& m_box;
};

// Typed characters pass the form's key filter first; what it leaves is typed natively, so the
// caret and the selection behave as usual, and the validator still guards the result.
class LineEditWidget : public QLineEdit {
public:
    LineEditWidget(QWidget* parent, std::function<int(int)> filter)
        : QLineEdit(parent), m_filter(std::move(filter)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int code = character_code(*event);
        if (code == 0 || isReadOnly()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const int left = m_filter(code);
        if (left == code) {
            QLineEdit::keyPressEvent(event);
        } else if (left == 8) {
            backspace();
        } else if (left >= 32 && left != 127) {
            insert(QString(QChar(left)));
        }
        event->accept();
    }

private:
    std::function<int(int)> m_filter;
};

class LineEditView : public ControlView {
public:
    LineEditView(FormWindow& window, ui::TextBox& box, QWidget* parent)
        : ControlView(window, box, new LineEditWidget(parent, [this](int code) { return filter(code); })),
          m_box(box) {
        auto* widget = line_edit();
        widget->setValidator(new TextBoxValidator(widget, window, box));
        widget->setReadOnly(box.editing() == ui::Editing::ReadOnly);
        widget->setAlignment(box.alignment() == ui::Alignment::Centre ? Qt::AlignCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
        widget->setTextMargins(0, 0, 0, 0);
        QObject::connect(widget, &QLineEdit::textEdited, widget, [this](const QString& text) {
            this->window().deliver([this, text] { m_box.user_changed_text(to_utf8(text)); });
        });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Text) {
            const QString text = to_qstring(m_box.text());
            if (line_edit()->text() != text)
                line_edit()->setText(text);
        }
        ControlView::update(property);
    }

private:
    QLineEdit* line_edit() const { return static_cast<QLineEdit*>(widget()); }

    int filter(int code) {
        int left = 0;
        window().deliver([&] { left = m_box.filter_key(code); });
        return left;
    }

    ui::TextBox& m_box;
};

// A multi-line box, as the editors' read-only headings use it: centred lines, no scroll bars.
class MultiLineView : public ControlView {
public:
    MultiLineView(FormWindow& window, ui::TextBox& box, QWidget* parent)
        : ControlView(window, box, new QTextEdit(parent)), m_box(box) {
        auto* widget = text_edit();
        widget->setReadOnly(box.editing() == ui::Editing::ReadOnly);
        widget->setAcceptRichText(false);
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->document()->setDocumentMargin(1);
        QTextOption option = widget->document()->defaultTextOption();
        option.setAlignment(box.alignment() == ui::Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
        widget->document()->setDefaultTextOption(option);
        if (box.editing() == ui::Editing::ReadOnly) {
            // A heading stays in sight: Space or a wheel would otherwise scroll its text away.
            QScrollBar* bar = widget->verticalScrollBar();
            QObject::connect(bar, &QScrollBar::valueChanged, widget, [bar](int value) {
                if (value != 0)
                    bar->setValue(0);
            });
        }
        QObject::connect(widget, &QTextEdit::textChanged, widget, [this] {
            if (m_updating)
                return;
            this->window().deliver([this] { m_box.user_changed_text(to_utf8(text_edit()->toPlainText())); });
        });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Text) {
            const QString text = to_display_text(m_box.text());
            if (text_edit()->toPlainText() != text) {
                m_updating = true;
                text_edit()->setPlainText(text);
                m_updating = false;
            }
        }
        ControlView::update(property);
    }

protected:
    QWidget* pointer_widget() const override { return text_edit()->viewport(); }

private:
    QTextEdit* text_edit() const { return static_cast<QTextEdit*>(widget()); }

    ui::TextBox& m_box;
    bool m_updating = false;
};

} // namespace

std::unique_ptr<ControlView> make_text_box_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    auto& box = static_cast<ui::TextBox&>(control);
    if (box.lines() == ui::TextLines::Multi)
        return std::make_unique<MultiLineView>(window, box, parent);
    return std::make_unique<LineEditView>(window, box, parent);
}

} // namespace platform::qt
