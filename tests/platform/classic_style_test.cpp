/*
 * Checks the style that MakeClassicStyle returns against the toolkit's own "Windows" style. It
 * compares their object name, a sample of pixel metrics, the standard palette, and standard icons
 * in size, available sizes and pixels. The icons are compared as pixmaps taken from the icon, as
 * pixmaps taken from a copy of it, and as painted. One test expects that setting the style and
 * building a menu bar maps no image format plugin into the process, while the overflow arrow still
 * draws afterwards. Another expects that arrow icon to turn null once its style is destroyed. The
 * plugin test has to run first, because any image read earlier in the process would already have
 * loaded a plugin.
 */
#include "platform/classic_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace
{

// The image format plugins mapped into this process now.
QStringList LoadedImagePlugins()
{
    // The memory map is a Linux file. Where it can't be opened, the list comes back empty, so both
    // plugin checks then see nothing loaded.
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        // One library is mapped in several regions and so appears on several lines; the contains
        // check keeps each path once.
        if (path.contains(u"/imageformats/"_s) && !plugins.contains(path)) {
            plugins.append(path);
        }
    }
    return plugins;
}

QImage Drawn(const QIcon& icon, int size)
{
    // Converting both sides to one format makes QImage equality turn on pixels rather than on a
    // difference of format.
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class ClassicStyleTest final : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs a process that has read no image yet.
    void makingAMenuBarLoadsNoImagePlugin();
    void drawsAsTheToolkitsClassicStyle();
    void standardIcons_data();
    void standardIcons();
    void overflowArrowOutlivingItsStyleIsEmpty();
};

void ClassicStyleTest::makingAMenuBarLoadsNoImagePlugin()
{
    const QDir pluginDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/imageformats"_s);
    if (pluginDir.entryList(QDir::Files).isEmpty()) {
        QSKIP("no image format plugin is installed");
    }
    QStyle* style = MakeClassicStyle();
    QVERIFY(style != nullptr);
    QApplication::setStyle(style);
    // Setting the style alone must load no plugin. It is checked before the menu bar is built, so
    // a failure points at the style itself.
    QVERIFY(LoadedImagePlugins().isEmpty());
    QWidget window;
    auto* bar = new QMenuBar(&window);
    bar->addMenu(u"&File"_s);
    QCOMPARE(LoadedImagePlugins(), QStringList());

    // Drawn, the arrow is read then.
    const QIcon arrow = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!Drawn(arrow, 16).isNull());
}

void ClassicStyleTest::drawsAsTheToolkitsClassicStyle()
{
    const std::unique_ptr<QStyle> style(MakeClassicStyle());
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(u"Windows"_s));
    QVERIFY(style != nullptr && classic != nullptr);
    // The style reports the toolkit's classic style name, so wherever the name is compared it
    // passes as that style.
    QCOMPARE(style->objectName(), classic->objectName());
    for (const auto metric : {QStyle::PM_DefaultFrameWidth, QStyle::PM_TabBarBaseOverlap,
                              QStyle::PM_ButtonMargin, QStyle::PM_MenuBarItemSpacing}) {
        QCOMPARE(style->pixelMetric(metric), classic->pixelMetric(metric));
    }
    QCOMPARE(style->standardPalette(), classic->standardPalette());
}

void ClassicStyleTest::standardIcons_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("which");
    QTest::addColumn<int>("size");
    QTest::newRow("menu bar overflow, small") << QStyle::SP_ToolBarHorizontalExtensionButton << 16;
    QTest::newRow("menu bar overflow, large") << QStyle::SP_ToolBarHorizontalExtensionButton << 32;
    QTest::newRow("tool bar overflow") << QStyle::SP_ToolBarVerticalExtensionButton << 16;
    QTest::newRow("question, passed through") << QStyle::SP_MessageBoxQuestion << 32;
    QTest::newRow("arrow, passed through") << QStyle::SP_ArrowRight << 16;
}

// Every standard icon shows what the toolkit's classic style shows, in size, availability and
// pixels, whether it is taken at once or when first drawn.
void ClassicStyleTest::standardIcons()
{
    QFETCH(QStyle::StandardPixmap, which);
    QFETCH(int, size);
    const std::unique_ptr<QStyle> style(MakeClassicStyle());
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(u"Windows"_s));
    const QIcon icon = style->standardIcon(which);
    const QIcon expected = classic->standardIcon(which);
    QVERIFY(!expected.isNull());
    QCOMPARE(icon.isNull(), false);
    QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    QCOMPARE(Drawn(icon, size), Drawn(expected, size));
    // The copied icon is checked as well, because the icon may only be filled in when first drawn,
    // and a copy has to draw the same.
    QCOMPARE(Drawn(QIcon(icon), size), Drawn(expected, size));

    // QIcon::paint takes a path apart from pixmap(). Both images start fully transparent, so only
    // the icons' own pixels can differ.
    QImage painted(size, size, QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    // The copy shares data with painted until a painter first writes to one, which then detaches.
    // Both therefore start from the same transparent fill.
    QImage paintedExpected = painted;
    {
        // The block ends both painters before the comparison, since an image should not be read
        // while a QPainter is still active on it.
        QPainter painter(&painted);
        icon.paint(&painter, painted.rect());
        QPainter painterExpected(&paintedExpected);
        expected.paint(&painterExpected, paintedExpected.rect());
    }
    QCOMPARE(painted, paintedExpected);
}

void ClassicStyleTest::overflowArrowOutlivingItsStyleIsEmpty()
{
    auto style = std::unique_ptr<QStyle>(MakeClassicStyle());
    const QIcon arrow = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // With the style destroyed first, the icon must report null and give a null pixmap rather than
    // draw from the freed style.
    style.reset();
    QVERIFY(arrow.isNull());
    QVERIFY(arrow.pixmap(16).isNull());
}

QTEST_MAIN(ClassicStyleTest)
#include "classic_style_test.moc"
