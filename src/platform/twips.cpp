#include "platform/twips.h"

#include "platform/window_placement.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QToolTip>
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
    PlaceTwips(window, left, top, width, height);
    KeepOnScreen(window);
}

namespace
{

// Whether the family is installed. The font system is asked once for each family: every question
// runs its substitution rules, and the windows ask for the same few families again and again.
bool Installed(const QString& family)
{
    static QHash<QString, bool> answers;
    auto answer = answers.constFind(family);
    if (answer == answers.cend())
        answer = answers.insert(family, QFontDatabase::hasFamily(family));
    return *answer;
}

} // namespace

// The windows are laid out in twips for fonts of given widths; where it is installed, a family of
// about those widths takes each one's place, so that the captions fit as they were laid out:
// Liberation Serif has the widths of Times New Roman, and Liberation Sans is about as narrow as
// MS Sans Serif. Without them the nearest families take their place.
//
// The viewer's fixed font is named rather than asked of the system: the system's fixed-pitch font
// is whatever a desktop's packages made it (Noto Sans Mono, say, which the font system does not
// flag as fixed pitch), while Liberation Mono and DejaVu Sans Mono give every character the
// viewer shows, the accented letters and the box-drawing signs of old solves among them, one width.
QFont MapFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font;
    if (family.compare("Times New Roman"_L1, Qt::CaseInsensitive) == 0) {
        font = QFont(Installed(u"Liberation Serif"_s) ? u"Liberation Serif"_s
                     : Installed(u"DejaVu Serif"_s)   ? u"DejaVu Serif"_s
                                                      : u"serif"_s);
        font.setStyleHint(QFont::Serif);
    } else if (family.compare("MS Sans Serif"_L1, Qt::CaseInsensitive) == 0) {
        const QString sans = u"Liberation Sans"_s;
        font = Installed(sans) ? QFont(sans) : QApplication::font();
    } else if (family.compare("Fixedsys"_L1, Qt::CaseInsensitive) == 0) {
        font = Installed(u"Liberation Mono"_s) ? QFont(u"Liberation Mono"_s)
               : Installed(u"DejaVu Sans Mono"_s)
                   ? QFont(u"DejaVu Sans Mono"_s)
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font = QFont(family);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void UseWindowFontInMenusAndTips()
{
    const QFont font = MapFont(u"MS Sans Serif"_s, 8.25);
    QApplication::setFont(font, "QMenu");
    QToolTip::setFont(font);
}

} // namespace orvane::platform
