#pragma once

#include <QString>

namespace orvane::platform
{

// The application title, shown in window captions, as the default message box caption, on the
// title screen and in the version information, and written into printed documents.
inline QString ApplicationTitle()
{
    return QStringLiteral("Orvane '97");
}

} // namespace orvane::platform
