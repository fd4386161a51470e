// racefeed_fair_floor: the program's main window made the plain way in Qt, as the yardstick of
// the start-up benchmark, started and ended as racefeed_startup_probe is. The same window as the
// program's: its title, icon, fixed size, menu bar with the three menus and their items, the
// client area's font, and the same fourteen controls (three frames drawn as the program draws
// them, nine push buttons, the list and the check box) with their places and captions; and
// nothing else: no profile, no forms, no accessibility or style of its own.

#include "app/frm_main_places.h"
#include "platform/qt/program_icon.h"
#include "profile/tables.h"
#include "quit_when_shown.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <qdrawutil.h>

#include <string_view>

namespace {

namespace places = app::frm_main_places;

// A logical pixel is 15 twips, as the program lays its windows out.
int pixels(int twips) {
    return (twips + 7) / 15;
}

QRect place(const platform::ui::Rect& twips) {
    return {pixels(twips.left), pixels(twips.top), pixels(twips.width), pixels(twips.height)};
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A frame as the program draws one: an etched rectangle through the middle of its caption.
class Frame : public QWidget {
public:
    Frame(QWidget* parent, const QString& caption, const QRect& where) : QWidget(parent), m_caption(caption) {
        setGeometry(where);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        qDrawShadeRect(&painter, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
        const QRect caption(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(m_caption) + 2,
                            metrics.height());
        painter.fillRect(caption, palette().brush(backgroundRole()));
        painter.drawText(caption.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    }

private:
    QString m_caption;
};

void button(QWidget* parent, const QString& caption, const QRect& where) {
    auto* made = new QPushButton(caption, parent);
    made->setGeometry(where);
}

QFont gothic(const char* family, bool fixed_pitch) {
    QFont font(QString::fromLatin1(family));
    font.setFixedPitch(fixed_pitch);
    font.setStyleHint(fixed_pitch ? QFont::Monospace : QFont::SansSerif);
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

int main(int, char** argv) {
    // The menu bar in the window, and the menus in the proportional Gothic, as the program's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    QApplication::setFont(gothic("IPAPGothic", false));
    tools::QuitWhenShown quit;
    application.installEventFilter(&quit);

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("RACEFEED"));
    window.setWindowIcon(platform::qt::make_program_icon());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* bar = new QMenuBar(&window);
    layout->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->addAction(QStringLiteral("終了(&E)"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    QMenu* settings = bar->addMenu(QStringLiteral("設定(&S)"));
    settings->addAction(QStringLiteral("終了時の状態を保存する"));
    settings->addAction(QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞﾌｧｲﾙ名自動設定"));
    QMenu* folders = settings->addMenu(QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞ先指定"));
    for (const auto& kind : profile::data_kinds)
        folders->addAction(text(kind.label));
    bar->addMenu(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&I)"))->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));

    auto* client = new QWidget(&window);
    client->setFixedSize(pixels(places::client.width), pixels(places::client.height));
    client->setFont(gothic("IPAGothic", true));
    layout->addWidget(client);

    auto* reservations = new Frame(client, QStringLiteral("予約設定"), place(places::Frame2));
    for (int i = 0; i < 7; ++i)
        button(reservations, text(profile::data_kinds[static_cast<std::size_t>(i)].label),
               place(places::CMD_YOYAKU(i)));
    button(reservations, QStringLiteral("騎手･調教師･特別登録馬"), place(places::CMD_YOYAKU2));
    auto* status = new Frame(client, QStringLiteral("予約状況"), place(places::Frame3));
    (new QListWidget(status))->setGeometry(place(places::List1));
    auto* connection = new Frame(client, QStringLiteral("接続方法"), place(places::Frame1));
    (new QCheckBox(QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）"), connection))
        ->setGeometry(place(places::Check2));
    button(client, QStringLiteral("ＪＲＡ－ＶＡＮへ接続する"), place(places::Command1));

    window.show();
    return QApplication::exec();
}
