/*
 * Builds the windows' controls and adjusts them afterwards. Each Make function creates a widget
 * under `parent`, sets its object name and accessible name, and places it in twips through
 * PlaceTwips. ProgressPainter keeps a progress bar's repaints to about one per screen frame, even
 * when it is set very often. FitCaptions shrinks a window's font in quarter-point steps until
 * every caption and every listed status text is shown whole, going no lower than three quarters of
 * the laid-out size.
 */
#include "windows/controls.h"

#include "platform/accessible_window.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

namespace orvane::windows
{

QString WithoutAccessKey(const QString& caption)
{
    // For example, "&Open" becomes "Open" and "Save && Exit" becomes "Save & Exit". A trailing "&"
    // is kept as it is.
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a single "&" only marks the next letter.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        spoken.append(caption[i]);
    }
    return spoken;
}

void NameControl(QWidget* control, const char* objectName, const QString& accessibleName)
{
    control->setObjectName(QLatin1StringView(objectName));
    control->setAccessibleName(accessibleName);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height)
{
    auto* button = new QPushButton(caption, parent);
    NameControl(button, name, WithoutAccessKey(caption));
    // An auto-default button takes the Enter key when it has the focus in a dialog.
    button->setAutoDefault(true);
    platform::PlaceTwips(button, left, top, width, height);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width, int height)
{
    auto* label = new QLabel(caption, parent);
    NameControl(label, name, WithoutAccessKey(caption));
    // Plain text keeps a caption containing '<' from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    platform::PlaceTwips(label, left, top, width, height);
    return label;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption,
                     const QString& accessibleName, int left, int top, int width, int height)
{
    auto* frame = new QGroupBox(caption, parent);
    NameControl(frame, name, accessibleName);
    platform::PlaceTwips(frame, left, top, width, height);
    return frame;
}

QWidget* MakeStatusArea(QWidget* parent, int left, int top, int width, int height)
{
    auto* area = new platform::StatusArea(parent);
    area->setObjectName(QStringLiteral("StatusArea"));
    area->setAccessibleName(QStringLiteral("Status"));
    platform::PlaceTwips(area, left, top, width, height);
    return area;
}

QProgressBar* MakeProgressBar(QWidget* parent, const char* name, const QString& accessibleName,
                              int left, int top, int width, int height)
{
    auto* bar = new QProgressBar(parent);
    NameControl(bar, name, accessibleName);
    // The range 0 to 100 matches the values ProgressPainter::SetValue limits itself to.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    platform::PlaceTwips(bar, left, top, width, height);
    return bar;
}

void ProgressPainter::Start()
{
    sincePaint_.start();
    // The bar's current value becomes the starting point, so a first SetValue with that same value
    // counts as no change.
    value_ = bar_->value();
    unpainted_ = false;
    callsUnread_ = 0;
}

void ProgressPainter::SetValue(double value)
{
    // A frame of a screen that shows 60 a second.
    constexpr qint64 kFrameMilliseconds = 16;
    // A catalogue sets its bar for every line, a million times; the clock is read for a value not
    // yet painted at every change, and otherwise once in so many calls.
    constexpr unsigned kCallsBetweenReads = 1024;
    // The value is limited to 0..100 and truncated to a whole number: 42.9 shows as 42, and -3 as
    // 0.
    const int shown = static_cast<int>(qBound(0.0, value, 100.0));
    if (shown != value_) {
        value_ = shown;
        unpainted_ = true;
    } else if (!unpainted_ || ++callsUnread_ < kCallsBetweenReads) {
        return;
    }
    callsUnread_ = 0;
    // repaint() paints immediately, without waiting for the event loop. Within a frame the value
    // stays marked as waiting for a later call or for Finish.
    if (sincePaint_.elapsed() >= kFrameMilliseconds) {
        bar_->setValue(value_);
        bar_->repaint();
        sincePaint_.start();
        unpainted_ = false;
    }
}

void ProgressPainter::Finish()
{
    // Finish sets the last waiting value without forcing a repaint; it appears at the bar's next
    // ordinary paint.
    if (unpainted_) {
        bar_->setValue(value_);
        unpainted_ = false;
    }
}

namespace
{

// Whether `text` is shown whole in `control` in its present font.
bool ShownWhole(const QWidget* control, const QString& text)
{
    const QFontMetrics metrics(control->font());
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QSize room = label->contentsRect().size();
        // The margin counts on both sides, and the indent counts only when it is not negative.
        const int margins = 2 * label->margin() + qMax(label->indent(), 0);
        return metrics.horizontalAdvance(text) + margins <= room.width() &&
               metrics.height() <= room.height();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // A button's size hint already includes room for its caption.
        return button->sizeHint().width() <= button->width() &&
               metrics.height() <= button->height();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->minimumSizeHint().width() <= frame->width();
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
        // Tabs too wide for the strip would be scrolled or cut short.
        return tabs->count() == 0 || tabs->tabRect(tabs->count() - 1).right() < tabs->width();
    }
    return true;
}

// The caption a control shows; empty for one that shows none.
QString CaptionOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
        // Only whether the first tab has any text matters to the callers.
        return tabs->count() > 0 ? tabs->tabText(0) : QString();
    }
    return {};
}

} // namespace

void FitCaptions(QWidget* window, const QList<StatusTexts>& statusTexts)
{
    constexpr double kSmallest = 0.75;
    constexpr double kStep = 0.25;
    const QString family = window->font().family();
    const double laidOut = window->font().pointSizeF();

    QList<QWidget*> captioned;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Controls with a font family other than the window's are left out and keep their size.
        if (control->font().family() == family && !CaptionOf(control).isEmpty()) {
            captioned.append(control);
        }
    }
    // Status lines are checked even when they show no caption now, against every text they may
    // come to show.
    for (const StatusTexts& status : statusTexts) {
        if (!captioned.contains(status.line)) {
            captioned.append(status.line);
        }
    }
    const auto allShownWhole = [&] {
        for (const QWidget* control : captioned) {
            const QString caption = CaptionOf(control);
            if (!caption.isEmpty() && !ShownWhole(control, caption)) {
                return false;
            }
        }
        for (const StatusTexts& status : statusTexts) {
            for (const QString& text : status.texts) {
                if (!ShownWhole(status.line, text)) {
                    return false;
                }
            }
        }
        return true;
    };

    // Each pass checks everything first and shrinks only if something is cut off. For an 8-point
    // layout the sizes go 7.75, 7.5 and so on down to 6 (8 × 0.75), and the font stays at 6 if
    // even that does not fit.
    for (double points = laidOut; !allShownWhole() && points - kStep >= laidOut * kSmallest;) {
        points -= kStep;
        QFont font = window->font();
        font.setPointSizeF(points);
        window->setFont(font);
        // A control with a font of its own (a bold heading) keeps it, at the new size.
        for (QWidget* control : captioned) {
            // A control whose font was set on it directly no longer follows the window's font, so
            // it gets the new size here and keeps its other font settings.
            if (control->testAttribute(Qt::WA_SetFont)) {
                QFont own = control->font();
                own.setPointSizeF(points);
                control->setFont(own);
            }
        }
    }
}

} // namespace orvane::windows
