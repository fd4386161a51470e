/*
 * Shows the control's folder lines as an indented list with open and closed folder icons. Moving
 * to a row highlights that line in the control, while a double click or Enter activates it; both
 * go through FormWindow::deliver. Changes the control reports come back through update, which
 * rebuilds the rows or moves the highlight with the list's signals blocked, so that they are not
 * sent to the control again as moves by the user.
 */
#include "platform/qt/folder_list_view.h"

#include "platform/qt/form_window.h"
#include "platform/qt/look.h"
#include "platform/ui/folder_list.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <functional>

namespace platform::qt {

namespace {

constexpr int indent_role = Qt::UserRole + 1;
constexpr int indent_pixels = 12;

// Draws each line moved in by its depth, as the classic folder list does.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        // Only the left edge moves, so the line gets narrower by its shift: at indent 2 it starts
        // 24 pixels further right and ends where it did.
        indented.rect.setLeft(option.rect.left() + index.data(indent_role).toInt() * indent_pixels);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Asks for the room that paint shifts away, so that the horizontal scroll bar can reach
        // the end of a deep line: 100 pixels of content at indent 3 need 136.
        size.rwidth() += index.data(indent_role).toInt() * indent_pixels;
        return size;
    }
};

// Hands a double click or Enter to the view instead of the item view's own handling, which
// would still touch the lines the activation has just replaced.
class FolderListWidget : public QListWidget {
public:
    FolderListWidget(QWidget* parent, std::function<void(int)> on_activate)
        : QListWidget(parent), m_on_activate(std::move(on_activate)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        // A double click below the last line finds no valid index and activates nothing. The row
        // is passed as a plain number because the index may no longer hold once the lines are
        // replaced.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid())
            m_on_activate(index.row());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
            event->accept();
            m_on_activate(currentRow());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    std::function<void(int)> m_on_activate;
};

class FolderListView : public ControlView {
public:
    FolderListView(FormWindow& window, ui::FolderList& folders, QWidget* parent)
        : ControlView(window, folders, new FolderListWidget(parent, [this](int row) { activate(row); })),
          m_folders(folders) {
        list()->setSelectionMode(QAbstractItemView::SingleSelection);
        list()->setItemDelegate(new IndentDelegate(list()));
        list()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QObject::connect(list(), &QListWidget::currentRowChanged, list(), [this](int row) {
            this->window().deliver([this, row] { m_folders.highlight(row); });
            show_highlight();
        });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Items) {
            show_lines();
        } else if (property == ui::Property::ListIndex || property == ui::Property::Path) {
            show_highlight();
        }
        ControlView::update(property);
    }

protected:
    QWidget* pointer_widget() const override { return list()->viewport(); }

private:
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }

    void activate(int row) {
        window().deliver([this, row] { m_folders.activate(row); });
    }

    void show_lines() {
        // Without this, clear() would announce -1 as the current row and the control would be told
        // to highlight that.
        const QSignalBlocker blocker(list());
        list()->clear();
        const QIcon open = list()->style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = list()->style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (const ui::FolderLine& line : m_folders.lines()) {
            auto* item =
                new QListWidgetItem(line.look == ui::FolderLook::Open ? open : closed, to_qstring(line.text));
            item->setData(indent_role, line.indent);
            item->setToolTip(to_qstring(line.path));
            list()->addItem(item);
        }
        show_highlight();
    }

    void show_highlight() {
        const QSignalBlocker blocker(list());
        const int index = m_folders.list_index();
        if (list()->currentRow() != index)
            list()->setCurrentRow(index);
        // Done even when the row was already current, since it may be scrolled out of sight. With
        // -1 no row is current and there is nothing to scroll to.
        if (index >= 0)
            list()->scrollToItem(list()->item(index));
    }

    ui::FolderList& m_folders;
};

} // namespace

std::unique_ptr<ControlView> make_folder_list_view(FormWindow& window, ui::Control& control,
                                                   QWidget* parent) {
    // Unchecked as well: `control` must be a ui::FolderList.
    return std::make_unique<FolderListView>(window, static_cast<ui::FolderList&>(control), parent);
}

} // namespace platform::qt
