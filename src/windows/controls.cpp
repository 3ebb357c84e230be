#include "windows/controls.h"

#include "platform/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace orvane::windows
{

QString WithoutAccessKey(const QString& caption)
{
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
    button->setAutoDefault(true);
    platform::PlaceTwips(button, left, top, width, height);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width, int height)
{
    auto* label = new QLabel(caption, parent);
    NameControl(label, name, WithoutAccessKey(caption));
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

QProgressBar* MakeProgressBar(QWidget* parent, const char* name, const QString& accessibleName,
                              int left, int top, int width, int height)
{
    auto* bar = new QProgressBar(parent);
    NameControl(bar, name, accessibleName);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    platform::PlaceTwips(bar, left, top, width, height);
    return bar;
}

void ProgressPainter::Start()
{
    sincePaint_.start();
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
    const int shown = static_cast<int>(qBound(0.0, value, 100.0));
    if (shown != bar_->value()) {
        bar_->setValue(shown);
        unpainted_ = true;
    } else if (!unpainted_ || ++callsUnread_ < kCallsBetweenReads) {
        return;
    }
    callsUnread_ = 0;
    if (sincePaint_.elapsed() >= kFrameMilliseconds) {
        bar_->repaint();
        sincePaint_.start();
        unpainted_ = false;
    }
}

void FitCaptions(QWidget* window)
{
    // Down to three quarters of the size laid out for; below that a caption gets hard to read.
    constexpr double kSmallest = 0.75;
    constexpr double kStep = 0.25;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool captioned = (qobject_cast<QLabel*>(control) != nullptr &&
                                !static_cast<QLabel*>(control)->text().isEmpty()) ||
                               qobject_cast<QPushButton*>(control) != nullptr;
        if (!captioned || control->sizeHint().width() <= control->width()) {
            continue;
        }
        QFont font = control->font();
        const double smallest = font.pointSizeF() * kSmallest;
        while (control->sizeHint().width() > control->width() &&
               font.pointSizeF() - kStep >= smallest) {
            font.setPointSizeF(font.pointSizeF() - kStep);
            control->setFont(font);
        }
    }
}

} // namespace orvane::windows
