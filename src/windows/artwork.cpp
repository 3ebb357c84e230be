#include "windows/artwork.h"

#include "windows/artwork_pixels.h"

#include <cstdint>

namespace orvane::windows
{
namespace
{

// A picture over pixels written into the program: nothing is drawn or decoded.
QPixmap BuiltPicture(const std::uint32_t* pixels, QSize size, QImage::Format format)
{
    const QImage picture(reinterpret_cast<const uchar*>(pixels), size.width(), size.height(),
                         static_cast<qsizetype>(size.width()) * qsizetype{sizeof(std::uint32_t)},
                         format);
    return QPixmap::fromImage(picture);
}

} // namespace

QPixmap OrvaneLogo()
{
    return BuiltPicture(artwork_pixels::kLogo, kLogoSize, QImage::Format_RGB32);
}

QPixmap OrvaneIconPixmap()
{
    return BuiltPicture(artwork_pixels::kIcon, kIconSize, QImage::Format_ARGB32_Premultiplied);
}

QIcon OrvaneIcon()
{
    return QIcon(OrvaneIconPixmap());
}

} // namespace orvane::windows
