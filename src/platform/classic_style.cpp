/*
 * MakeClassicStyle wraps the toolkit's "Windows" style in a proxy that passes every call through,
 * with one exception. A tool bar extension icon asked for without an option comes back as a
 * DeferredStandardIcon. That engine asks the wrapped style for the real icon only when it is first
 * painted, measured or tested for null, and keeps the icon after that.
 */
#include "platform/classic_style.h"

#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace orvane::platform
{
namespace
{

using namespace Qt::StringLiterals;

// A standard icon of a style, taken from the style the first time it is drawn or measured.
class DeferredStandardIcon final : public QIconEngine
{
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which)
    {
    }

    // A copy carries any icon already taken, so it does not fetch the icon again.
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }
    QString key() const override { return u"orvane.deferred-standard-icon"_s; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }

private:
    // The icon is fetched at most once. If the style has been destroyed first, the QPointer is
    // null, so the icon stays null and isNull reports true.
    const QIcon& Icon()
    {
        if (!taken_ && style_) {
            icon_ = style_->standardIcon(which_);
            taken_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool taken_ = false;
};

class ClassicStyle final : public QProxyStyle
{
public:
    explicit ClassicStyle(QStyle* classic) : QProxyStyle(classic) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        // The overflow arrows of menu and tool bars: made with every bar, seldom shown.
        if (option == nullptr && (which == SP_ToolBarHorizontalExtensionButton ||
                                  which == SP_ToolBarVerticalExtensionButton)) {
            // The icon is built on the wrapped style, so the later fetch goes straight to that
            // style instead of back through this override.
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

QStyle* MakeClassicStyle()
{
    QStyle* classic = QStyleFactory::create(u"Windows"_s);
    // QStyleFactory gives null when there is no style by that name.
    if (classic == nullptr) {
        return nullptr;
    }
    // The proxy takes ownership of the classic style, and the caller owns the returned proxy.
    auto* style = new ClassicStyle(classic);
    // Known by the name of the style it draws as.
    style->setObjectName(classic->objectName());
    return style;
}

} // namespace orvane::platform
