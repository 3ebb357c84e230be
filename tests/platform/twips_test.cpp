/*
 * Tests the conversion of twips to pixels at 15 twips per pixel (1440 twips to a 96-pixel inch),
 * the placing of controls and windows given in twips, and the mapping of font names, sizes and
 * styles to fonts. Font checks that depend on installed families compare against those families
 * only when the font database has them.
 */
#include "platform/twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QWidget>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

class TwipsTest final : public QObject
{
    Q_OBJECT

private slots:
    void twipsToPixels_data();
    void twipsToPixels();
    void rectanglesMeetEdgeToEdge();
    void placeTwipsSetsTheControlsGeometry();
    void placeWindowTwipsSetsTheClientArea();
    void mapFont_data();
    void mapFont();
    void timesNewRomanBecomesASerifFamily();
};

// Rounds to the nearest pixel: 22 twips is 1.47 pixels and gives 1, 23 twips is 1.53 and gives 2,
// 9510 is exactly 634, and -120 is exactly -8.
void TwipsTest::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("an inch") << 1440 << 96;
    QTest::newRow("rounds down below half") << 22 << 1;
    QTest::newRow("rounds up from half") << 23 << 2;
    QTest::newRow("a window width") << 9510 << 634;
    QTest::newRow("negative") << -120 << -8;
}

void TwipsTest::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips), pixels);
}

void TwipsTest::rectanglesMeetEdgeToEdge()
{
    // Each value divides evenly: 120, 240, 1695 and 495 twips become 8, 16, 113 and 33 pixels for
    // x, y, width and height.
    QCOMPARE(TwipsRect(120, 240, 1695, 495), QRect(8, 16, 113, 33));
    // Two controls that meet in twips meet in pixels, whatever the rounding of each edge.
    const QRect left = TwipsRect(0, 0, 1000, 100);
    const QRect right = TwipsRect(1000, 0, 1000, 100);
    QCOMPARE(left.right() + 1, right.left());
    // 2000 twips is 133.33 pixels, giving 133, so the two widths must add to 133 even though each
    // 1000 twips alone is 66.67.
    QCOMPARE(left.width() + right.width(), TwipsToPixels(2000));
}

void TwipsTest::placeTwipsSetsTheControlsGeometry()
{
    QWidget window;
    QWidget control(&window);
    PlaceTwips(&control, 5280, 4920, 1335, 375);
    // 5280, 4920, 1335 and 375 twips become 352, 328, 89 and 25 pixels.
    QCOMPARE(control.geometry(), QRect(352, 328, 89, 25));
}

void TwipsTest::placeWindowTwipsSetsTheClientArea()
{
    QWidget window;
    // 675, 945, 9510 and 5355 twips become 45, 63, 634 and 357 pixels; QWidget::geometry excludes
    // the window frame, so these are checked as the client area once the window is shown.
    PlaceWindowTwips(&window, 675, 945, 9510, 5355);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry(), QRect(45, 63, 634, 357));
    QCOMPARE(window.size(), QSize(634, 357));
}

void TwipsTest::mapFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // Fractional sizes such as 27.75 and 8.25 must come back exactly from pointSizeF.
    QTest::newRow("title") << u"Times New Roman"_s << 27.75 << true << true;
    QTest::newRow("labels") << u"MS Sans Serif"_s << 8.25 << true << false;
    QTest::newRow("viewer text") << u"Fixedsys"_s << 9.0 << false << false;
}

void TwipsTest::mapFont()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont font = MapFont(family, points, bold, italic);
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);

    if (family == u"MS Sans Serif"_s) {
        // MS Sans Serif becomes Liberation Sans where that family is installed, and the
        // application's default family otherwise.
        const QString sans = u"Liberation Sans"_s;
        QCOMPARE(font.family(),
                 QFontDatabase::hasFamily(sans) ? sans : QApplication::font().family());
    }
    if (family == u"Fixedsys"_s) {
        // What the reader sees: every character the viewer shows takes one width, whatever fixed
        // font the desktop's packages made the system's own.
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(u"iiii"_s);
        QVERIFY(width > 0);
        for (const QString& text :
             {u"WWWW"_s, u"\u00e9\u00e9\u00e9\u00e9"_s, u"\u2500\u2502\u2554\u2588"_s, u"1l|."_s}) {
            QCOMPARE(metrics.horizontalAdvance(text), width);
        }
        // QFontInfo gives the family actually resolved, not the one requested, so this checks that
        // Liberation Mono is used whenever it is installed.
        if (QFontDatabase::hasFamily(u"Liberation Mono"_s)) {
            QCOMPARE(QFontInfo(font).family(), u"Liberation Mono"_s);
        }
    }
}

void TwipsTest::timesNewRomanBecomesASerifFamily()
{
    // The serif style hint is checked on every system, and the resolved family only where
    // Liberation Serif is installed; otherwise the test is skipped.
    const QFont font = MapFont(u"Times New Roman"_s, 36);
    QCOMPARE(font.styleHint(), QFont::Serif);
    if (!QFontDatabase::hasFamily(u"Liberation Serif"_s)) {
        QSKIP("Liberation Serif is not installed (Debian package fonts-liberation2)");
    }
    QCOMPARE(QFontInfo(font).family(), u"Liberation Serif"_s);
}

QTEST_MAIN(TwipsTest)
#include "twips_test.moc"
