#include "platform/twips.h"

#include "platform/window_placement.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace orvane::platform
{

using namespace Qt::StringLiterals;

int TwipsToPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// Both edges are rounded, so that controls laid edge to edge in twips meet without a gap.
QRect TwipsRect(int left, int top, int width, int height)
{
    const int x = TwipsToPixels(left);
    const int y = TwipsToPixels(top);
    return {x, y, TwipsToPixels(left + width) - x, TwipsToPixels(top + height) - y};
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

// On a top-level widget the geometry is that of the client area; the frame is added outside it.
// Where the screen is too small for the place given, the window is moved onto it when shown.
void PlaceWindowTwips(QWidget* window, int left, int top, int width, int height)
{
    window->setGeometry(TwipsRect(left, top, width, height));
    KeepOnScreen(window);
}

QFont MapFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font;
    if (family.compare("Times New Roman"_L1, Qt::CaseInsensitive) == 0) {
        const QString serif = u"DejaVu Serif"_s;
        font = QFont(QFontDatabase::hasFamily(serif) ? serif : u"serif"_s);
        font.setStyleHint(QFont::Serif);
    } else if (family.compare("MS Sans Serif"_L1, Qt::CaseInsensitive) == 0) {
        font = QApplication::font();
    } else if (family.compare("Fixedsys"_L1, Qt::CaseInsensitive) == 0) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font = QFont(family);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace orvane::platform
