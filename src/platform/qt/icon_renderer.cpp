// racefeed_icon_renderer SVG FOLDER: draws the program's icon from its SVG into
// FOLDER/racefeed-32.rgba and FOLDER/racefeed-64.rgba at build time: bare premultiplied RGBA
// bytes, row by row, so that the program itself needs neither an SVG renderer nor an image
// decoder to start.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: racefeed_icon_renderer SVG FOLDER\n");
        return EXIT_FAILURE;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication application(qt_argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(QStringLiteral(".")))
        return EXIT_FAILURE;
    for (int size : {32, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const QString file = folder.filePath(QStringLiteral("racefeed-%1.rgba").arg(size));
        QFile out(file);
        const auto row_bytes = static_cast<qint64>(size) * 4;
        bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int row = 0; written && row < size; ++row)
            written =
                out.write(reinterpret_cast<const char*>(pixels.constScanLine(row)), row_bytes) == row_bytes;
        if (!written || !out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
