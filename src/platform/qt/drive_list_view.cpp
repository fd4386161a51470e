/*
 * Shows the control's drives in a combo box that can't be typed into. A pick by the user goes
 * through FormWindow::deliver to the control's select, after which the box is set again from the
 * control's list_index. Changes the control reports arrive through update, which refills the
 * entries or moves the current one.
 */
#include "platform/qt/drive_list_view.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/form_window.h"
#include "platform/qt/look.h"
#include "platform/ui/drive_list.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace platform::qt {

namespace {

class DriveListView : public ControlView {
public:
    DriveListView(FormWindow& window, ui::DriveList& drives, QWidget* parent)
        : ControlView(window, drives, new QComboBox(parent)), m_drives(drives) {
        combo()->setEditable(false);
        set_accessible_role(*combo(), QAccessible::ComboBox);
        // activated, not currentIndexChanged: only the user's pick goes to the control.
        QObject::connect(combo(), &QComboBox::activated, combo(), [this](int index) {
            this->window().deliver([this, index] { m_drives.select(index); });
            show_drive();
        });
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Items) {
            const QSignalBlocker blocker(combo());
            combo()->clear();
            for (const auto& item : m_drives.items())
                combo()->addItem(to_qstring(item));
            // Needed after filling: the first addItem into an empty box makes entry 0 current,
            // whatever the control's own index is.
            show_drive();
        } else if (property == ui::Property::Drive) {
            show_drive();
        }
        ControlView::update(property);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    void show_drive() {
        const QSignalBlocker blocker(combo());
        // An index of -1 leaves the box with no current entry.
        combo()->setCurrentIndex(m_drives.list_index());
    }

    ui::DriveList& m_drives;
};

} // namespace

std::unique_ptr<ControlView> make_drive_list_view(FormWindow& window, ui::Control& control, QWidget* parent) {
    // The cast is unchecked, so `control` must really be a ui::DriveList.
    return std::make_unique<DriveListView>(window, static_cast<ui::DriveList&>(control), parent);
}

} // namespace platform::qt
