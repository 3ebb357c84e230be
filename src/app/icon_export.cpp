// orvane-icons: writes the program's icon as the files a desktop looks for, drawn by the same code
// that draws it in the program's windows: OUT_DIR/hicolor/SIZExSIZE/apps/NAME.png for each size,
// and OUT_DIR/hicolor/scalable/apps/NAME.svg.
//
//   orvane-icons OUT_DIR NAME SIZE...
#include "platform/application_title.h"
#include "windows/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <iostream>
#include <string>

namespace
{

constexpr qreal kDrawnSize = 32;

bool WritePng(const QString& outDir, const QString& name, int size)
{
    const QString folder = outDir + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / kDrawnSize, size / kDrawnSize);
    orvane::windows::DrawOrvaneIcon(painter);
    painter.end();
    return QDir().mkpath(folder) && image.save(folder + u'/' + name + QStringLiteral(".png"));
}

bool WriteSvg(const QString& outDir, const QString& name)
{
    const QString folder = outDir + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(folder)) {
        return false;
    }
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + name + QStringLiteral(".svg"));
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRectF(0, 0, kDrawnSize, kDrawnSize));
    svg.setTitle(orvane::platform::ApplicationTitle());
    svg.setDescription(QStringLiteral("An open book under a magnifying glass"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    orvane::windows::DrawOrvaneIcon(painter);
    return painter.end();
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs no screen: the offscreen platform serves wherever the build runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::cerr << "usage: orvane-icons OUT_DIR NAME SIZE...\n";
        return 2;
    }
    bool written = WriteSvg(args[1], args[2]);
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool isNumber = false;
        const int size = args[i].toInt(&isNumber);
        written = written && isNumber && size > 0 && WritePng(args[1], args[2], size);
    }
    if (!written) {
        std::cerr << "orvane-icons: cannot write the icons into " << args[1].toStdString() << '\n';
        return 1;
    }
    return 0;
}
