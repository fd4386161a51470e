#include "toolkit_driver.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// What only the Qt toolkit has to show; what every toolkit does alike is in toolkit/.
namespace {

using platform::qt::FormWindow;

class QtToolkitTest : public ::testing::Test, protected qt_tests::QtDriver {
protected:
    template <class W> W* find(const char* object_name) const {
        W* found = main_window->findChild<W*>(QString::fromUtf8(object_name));
        EXPECT_NE(found, nullptr) << object_name;
        return found;
    }
};

// The places of the controls in the client area are in the suite.
TEST_F(QtToolkitTest, WindowsAreFixedInSizeWithTheMenuBarOutsideAndTheVersionIconShown) {
    open_main();
    FormWindow* window = main_window;
    // The menu bar sits above the client area, outside it.
    EXPECT_EQ(window->size(), QSize(419, 336 + window->menu_bar()->height()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // A control inside a frame is placed relative to the frame.
    EXPECT_EQ(find<QWidget>("Frame2")->geometry(), QRect(6, 9, 406, 145));
    auto* kind_button = find<QPushButton>("CMD_YOYAKU(4)");
    EXPECT_EQ(kind_button->geometry(), QRect(204, 24, 173, 25));
    EXPECT_EQ(find<QPushButton>("Command1")->geometry(), QRect(231, 285, 181, 40));

    bool version_had_icon = false;
    QTimer::singleShot(0, [&] {
        FormWindow* version = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            version = dynamic_cast<FormWindow*>(QApplication::activeWindow());
            return version && version->objectName() == "FRM_VERSION";
        }));
        auto* image = version->findChild<QLabel*>("Image1");
        version_had_icon = image && !image->pixmap().isNull();
        QTest::mouseClick(version->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    });
    find<QAction>("VER")->trigger();
    EXPECT_TRUE(version_had_icon);
    EXPECT_FALSE(toolkit.ending());
}

} // namespace
