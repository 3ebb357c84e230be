// The windows' colours under a light and a dark desktop theme: the texts the windows draw in black
// must stand out from the background they are drawn on, whatever palette the desktop hands out.

#include "platform/list_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/title_screen.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cmath>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using orvane::windows::Form3;
using orvane::windows::Form4;

namespace
{

// The relative luminance of a colour on a screen, from 0 (black) to 1 (white).
double Luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
           0.0722 * linear(qBlue(pixel));
}

double ContrastRatio(QRgb one, QRgb other)
{
    const double first = Luminance(one);
    const double second = Luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The contrast of what is drawn in `image` against its `background`: that of the pixel that
// differs from it the most.
double ImageContrast(const QImage& image, QRgb background)
{
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            best = std::max(best, ContrastRatio(background, image.pixel(x, y)));
        }
    }
    return best;
}

// The contrast of what is drawn on a control against the control's background, the colour of its
// top left pixel.
double TextContrast(QWidget* control)
{
    const QImage image = control->grab().toImage();
    return ImageContrast(image, image.pixel(1, 1));
}

// A palette as a dark desktop theme hands it out: light text on dark grey.
QPalette DarkDesktopPalette()
{
    QPalette dark(QColor(0xee, 0xee, 0xee), QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    // Selected text: white on a bright blue.
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace

class PaletteTest final : public QObject
{
    Q_OBJECT

private slots:
    void textsStandOutFromTheirBackground_data();
    void textsStandOutFromTheirBackground();
};

void PaletteTest::textsStandOutFromTheirBackground_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<QString>("style"); // one the user chose, or none
    QTest::newRow("light desktop theme") << QPalette(QColor(0xf0, 0xf0, 0xf0)) << QString();
    QTest::newRow("dark desktop theme") << DarkDesktopPalette() << QString();
    QTest::newRow("a style of the user's own")
        << QPalette(QColor(0xf0, 0xf0, 0xf0)) << QStringLiteral("Fusion");
}

void PaletteTest::textsStandOutFromTheirBackground()
{
    QFETCH(QPalette, desktop);
    QFETCH(QString, style);
    // A style the user asks for is taken at start-up, before the program sets its look.
    if (style.isEmpty()) {
        qunsetenv("QT_STYLE_OVERRIDE");
    } else {
        qputenv("QT_STYLE_OVERRIDE", style.toLatin1());
        QApplication::setStyle(style);
    }
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("WWWW MMMM #### WWWW"));
    // The desktop's theme gives the application its palette before the program sets its look.
    QApplication::setPalette(desktop);
    orvane::windows::UseClassicLook(*qApp);

    Form4& titleScreen = Form4::Instance();
    titleScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titleScreen));
    auto* name = titleScreen.findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(name != nullptr);
    const double nameContrast = TextContrast(name);
    QVERIFY2(nameContrast >= 4.5, qPrintable(QString::number(nameContrast)));

    orvane::windows::OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("WWWW MMMM #### WWWW"));
    const double textContrast = TextContrast(viewer.Text1->viewport());
    QVERIFY2(textContrast >= 4.5, qPrintable(QString::number(textContrast)));

    // Selected text, as the viewer shows a match and a list its selected row, with the focus
    // and without it.
    viewer.Text1->SetSelection(0, 4);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QPalette& colours = viewer.Text1->Widget()->palette();
        const double selected =
            ContrastRatio(colours.color(group, QPalette::Highlight).rgb(),
                          colours.color(group, QPalette::HighlightedText).rgb());
        QVERIFY2(selected >= 4.5, qPrintable(QString::number(selected)));
    }
    QVERIFY(orvane::testing::EnterProgram());
    orvane::platform::ListBox& list = *orvane::windows::Form1::Instance().List1;
    list.SetListIndex(0);
    const QImage row = list.viewport()->grab(list.RowRect(0)).toImage();
    // The row's background far from its text, against the text drawn on it.
    const double rowContrast = ImageContrast(row, row.pixel(row.width() - 3, row.height() / 2));
    QVERIFY2(rowContrast >= 4.5, qPrintable(QString::number(rowContrast)));
}

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
