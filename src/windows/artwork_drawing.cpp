/*
 * Draws the logo and the icon with QPainter. DrawOrvaneLogo fills an opaque kLogoSize image with a
 * gradient, gold rules, stars, the book, the magnifier and the application title.
 * DrawOrvaneIconImage clears a transparent kIconSize image and hands its painter to
 * DrawOrvaneIcon, which draws a rounded square with the same book and magnifier at a smaller
 * scale. The two helpers draw with the painter they are given and leave its pen and brush changed,
 * so each caller sets what it needs afterwards.
 */
#include "windows/artwork_drawing.h"

#include "platform/application_title.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace orvane::windows
{
namespace
{

// An open book seen from above: two pages bent at the spine, with ruled lines of text. `page` is
// the rectangle of both pages together.
void DrawOpenBook(QPainter& painter, const QRectF& page, qreal lineStep)
{
    const qreal spine = page.center().x();
    // The top edge of each page runs from top + sag at the spine to top + sag at the outer edge,
    // pulled up through a control point at top - sag. For the logo's 50-pixel-high pages, sag is
    // 4, so the corners lie at y = 22 and the control point at y = 14.
    const qreal sag = page.height() * 0.08;

    QPainterPath left;
    left.moveTo(spine, page.top() + sag);
    left.quadTo(spine - page.width() * 0.25, page.top() - sag, page.left(), page.top() + sag);
    left.lineTo(page.left(), page.bottom());
    // The bottom edge ends at the page bottom at both the outer edge and the spine. Its control
    // point lies 2 * sag higher, so the edge bows upward between them.
    left.quadTo(spine - page.width() * 0.25, page.bottom() - 2 * sag, spine, page.bottom());
    left.closeSubpath();

    QPainterPath right;
    right.moveTo(spine, page.top() + sag);
    right.quadTo(spine + page.width() * 0.25, page.top() - sag, page.right(), page.top() + sag);
    right.lineTo(page.right(), page.bottom());
    right.quadTo(spine + page.width() * 0.25, page.bottom() - 2 * sag, spine, page.bottom());
    right.closeSubpath();

    QLinearGradient paper(page.topLeft(), page.bottomLeft());
    paper.setColorAt(0, QColor(255, 252, 238));
    paper.setColorAt(1, QColor(226, 216, 188));
    painter.setPen(QPen(QColor(90, 62, 30), 1));
    painter.setBrush(paper);
    painter.drawPath(left);
    painter.drawPath(right);

    // Ruled text lines on both pages, shorter near the spine where the page bends away.
    painter.setPen(QPen(QColor(120, 110, 150), 1));
    // The first rule starts 2.5 sag below the top, clear of the curved top edge, and the last
    // stays a full step above the bottom. For the logo (top 18, bottom 68, sag 4, step 6), the
    // rules fall at y = 28, 34, 40, 46, 52 and 58.
    for (qreal y = page.top() + 2.5 * sag; y < page.bottom() - lineStep; y += lineStep) {
        // The rules keep the same inset from the spine and from the outer edge: 6% of the width of
        // both pages, about 5.2 pixels for the logo.
        const qreal margin = page.width() * 0.06;
        painter.drawLine(QPointF(page.left() + margin, y), QPointF(spine - margin, y));
        painter.drawLine(QPointF(spine + margin, y), QPointF(page.right() - margin, y));
    }
    painter.setPen(QPen(QColor(90, 62, 30), 1));
    // The spine is drawn after the rules, so it lies over their inner ends.
    painter.drawLine(QPointF(spine, page.top() + sag), QPointF(spine, page.bottom()));
}

// A magnifying glass: a lens of radius `radius` centred at `centre`, its handle pointing down to
// the right.
void DrawMagnifier(QPainter& painter, QPointF centre, qreal radius)
{
    // The handle is drawn first and starts at 0.72 radius on each axis, about one radius out along
    // the diagonal. The lens drawn next therefore covers its inner end.
    const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
    const QPointF handleEnd = centre + QPointF(radius * 1.75, radius * 1.75);
    painter.setPen(QPen(QColor(60, 36, 16), radius * 0.45, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(handleStart, handleEnd);

    // The gradient centre is moved up and to the left, so the lens is lightest there, like a
    // highlight.
    QRadialGradient glass(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    glass.setColorAt(0, QColor(255, 255, 255, 200));
    glass.setColorAt(1, QColor(150, 200, 235, 110));
    painter.setPen(QPen(QColor(200, 160, 40), radius * 0.22));
    painter.setBrush(glass);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QImage DrawOrvaneLogo()
{
    // The image is not cleared. The fillRect below covers every pixel before anything else is
    // drawn.
    QImage logo(kLogoSize, QImage::Format_RGB32);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);

    // Night-blue background fading to violet, inside a gold double rule.
    QLinearGradient sky(0, 0, 0, kLogoSize.height());
    sky.setColorAt(0, QColor(16, 24, 72));
    sky.setColorAt(1, QColor(72, 28, 96));
    painter.fillRect(logo.rect(), sky);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(214, 174, 60), 2));
    // The 2-pixel pen is centred on a rectangle inset by 1, so the outer rule covers exactly the
    // image's outermost two pixels.
    painter.drawRect(QRectF(1, 1, kLogoSize.width() - 2, kLogoSize.height() - 2));
    painter.setPen(QPen(QColor(214, 174, 60, 140), 1));
    // The half-pixel coordinates put the 1-pixel inner rule on whole pixels rather than smearing
    // it across two.
    painter.drawRect(QRectF(4.5, 4.5, kLogoSize.width() - 9, kLogoSize.height() - 9));

    // A few stars above the book.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 244, 200));
    for (const QPointF star : {QPointF(14, 14), QPointF(36, 22), QPointF(118, 12), QPointF(138, 30),
                               QPointF(96, 20), QPointF(20, 40)}) {
        painter.drawEllipse(star, 1.1, 1.1);
    }

    // The book spans x 24 to 110 and y 18 to 68. The magnifier at (104, 46) with radius 14 lies
    // over the right page and reaches past it.
    DrawOpenBook(painter, QRectF(24, 18, 86, 50), 6);
    DrawMagnifier(painter, QPointF(104, 46), 14);

    // The name under the book.
    QFont name(QStringLiteral("serif"));
    name.setStyleHint(QFont::Serif);
    // The size is set in pixels, so the text has the same size in the image whatever the screen's
    // resolution.
    name.setPixelSize(23);
    name.setBold(true);
    name.setItalic(true);
    painter.setFont(name);
    const QRectF nameBox(0, 72, kLogoSize.width(), 32);
    painter.setPen(QColor(40, 8, 40));
    // A dark copy is drawn 1.5 pixels down and to the right as a shadow before the gold text goes
    // on top of it.
    painter.drawText(nameBox.translated(1.5, 1.5), Qt::AlignCenter, platform::ApplicationTitle());
    painter.setPen(QColor(250, 214, 96));
    painter.drawText(nameBox, Qt::AlignCenter, platform::ApplicationTitle());
    painter.end();
    return logo;
}

void DrawOrvaneIcon(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(214, 174, 60), 1.5));
    painter.setBrush(QColor(24, 30, 84));
    // With the 1.5-pixel pen centred 0.75 in from each edge, the stroke fills exactly 0 to 32 and
    // nothing is cut off.
    painter.drawRoundedRect(QRectF(0.75, 0.75, 30.5, 30.5), 5, 5);
    DrawOpenBook(painter, QRectF(3, 6, 22, 15), 3.5);
    DrawMagnifier(painter, QPointF(20, 18), 5.5);
}

QImage DrawOrvaneIconImage()
{
    QImage icon(kIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filling it with transparent leaves the corners outside
    // the rounded square clear.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    DrawOrvaneIcon(painter);
    painter.end();
    return icon;
}

} // namespace orvane::windows
