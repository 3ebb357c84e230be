#pragma once

#include <cstdint>

namespace orvane::windows::artwork_pixels
{

// The pixels of the logo and of the icon, row by row, as drawn when the program was built
// (orvane-artwork writes them): each one a 32-bit value in the order of the picture's format,
// QImage::Format_RGB32 for the logo and QImage::Format_ARGB32_Premultiplied for the icon.
extern const std::uint32_t kLogo[];
extern const std::uint32_t kIcon[];

} // namespace orvane::windows::artwork_pixels
