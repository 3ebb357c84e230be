#include "platform/single_instance.h"
#include "windows/artwork.h"
#include "windows/main_window.h"

#include <QLabel>
#include <QTest>

using namespace orvane::windows;

namespace
{

QImage Opaque(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage WithAlpha(const QPixmap& picture)
{
    return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The pictures built into the program are the ones its drawing code draws, pixel for pixel: a
// change of the drawing, or pixels written in another order or format, shows here.
class ArtworkTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void logoIsTheDrawnLogo();
    void iconIsTheDrawnIconWithItsTransparentCorners();
    void mainWindowShowsTheLogo();
};

void ArtworkTest::cleanup()
{
    orvane::platform::UnloadAllWindows();
}

void ArtworkTest::logoIsTheDrawnLogo()
{
    const QPixmap logo = OrvaneLogo();
    QCOMPARE(logo.size(), kLogoSize);
    QVERIFY(!logo.hasAlphaChannel());
    QCOMPARE(Opaque(logo), DrawOrvaneLogo());
}

void ArtworkTest::iconIsTheDrawnIconWithItsTransparentCorners()
{
    const QPixmap icon = OrvaneIconPixmap();
    QCOMPARE(icon.size(), kIconSize);
    QVERIFY(icon.hasAlphaChannel());
    const QImage drawn = DrawOrvaneIconImage();
    QCOMPARE(WithAlpha(icon), drawn);
    // The rounded square leaves its corners clear.
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(drawn.pixel(16, 16)), 255);

    const QIcon windowIcon = OrvaneIcon();
    QCOMPARE(WithAlpha(windowIcon.pixmap(kIconSize)), drawn);
}

void ArtworkTest::mainWindowShowsTheLogo()
{
    const QLabel* picture = Form1::Instance().Picture1;
    QCOMPARE(Opaque(picture->pixmap()), DrawOrvaneLogo());
}

QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
