#include "platform/qt/control_view.h"
#include "platform/qt/form_window.h"
#include "platform/qt/look.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace platform::qt {

namespace {

// A list takes the mouse only while it holds the focus. A list whose GotFocus handler gives
// the focus away (the main window's reservation list) so keeps no selection from the click
// that brought the focus.
class ListWidget : public QListWidget {
public:
    ListWidget(QWidget* parent, const ui::Control& control) : QListWidget(parent), m_control(control) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (holds_focus())
            QListWidget::mousePressEvent(event);
        else
            event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (holds_focus())
            QListWidget::mouseDoubleClickEvent(event);
        else
            event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (holds_focus())
            QListWidget::mouseMoveEvent(event);
        else
            event->accept();
    }

private:
    bool holds_focus() const { return m_control.has_focus() && hasFocus(); }

    const ui::Control& m_control;
};

class ListBoxView : public ControlView {
public:
    ListBoxView(FormWindow& window, ui::ListBox& list, QWidget* parent)
        : ControlView(window, list, new ListWidget(parent, list)), m_list(list) {
        auto* widget = list_widget();
        widget->setSelectionMode(QAbstractItemView::SingleSelection);
        widget->setUniformItemSizes(true);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(widget, &QListWidget::currentRowChanged, widget,
                         [this](int row) { this->window().deliver([this, row] { user_selected(row); }); });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Items) {
            const QSignalBlocker blocker(list_widget());
            list_widget()->clear();
            for (const auto& item : m_list.items())
                list_widget()->addItem(to_qstring(item));
            show_selection();
        } else if (property == ui::Property::ListIndex) {
            show_selection();
        }
        ControlView::update(property);
    }

protected:
    QWidget* pointer_widget() const override { return list_widget()->viewport(); }

private:
    QListWidget* list_widget() const { return static_cast<QListWidget*>(widget()); }

    void user_selected(int row) {
        // Only a list that holds the focus takes a pick (the view may move its current row on
        // its own, for example when the focus arrives by Tab).
        if (m_list.has_focus() && row != m_list.list_index())
            m_list.select(row);
        show_selection();
    }

    void show_selection() {
        const QSignalBlocker blocker(list_widget());
        const int index = m_list.list_index();
        if (index < 0) {
            list_widget()->clearSelection();
            list_widget()->setCurrentRow(-1);
        } else if (list_widget()->currentRow() != index) {
            list_widget()->setCurrentRow(index);
        }
    }

    ui::ListBox& m_list;
};

} // namespace

std::unique_ptr<ControlView> make_list_box_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    return std::make_unique<ListBoxView>(window, static_cast<ui::ListBox&>(control), parent);
}

} // namespace platform::qt
