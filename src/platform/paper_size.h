#pragma once

#include <QPageSize>
#include <QString>

namespace orvane::platform
{

// The paper a print is laid out for when the printer names no default of its own: the system's
// paper size (the PAPERSIZE variable, else the first word of /etc/papersize, as the system's paper
// library reads them), else the one the locale measures in (Letter where it measures in inches,
// A4 elsewhere).
QPageSize SystemPaperSize();

// A paper size named as the system's paper library names them ("a4", "letter", "legal"...);
// invalid when the name is none of them.
QPageSize PaperSizeNamed(const QString& name);

// The paper whose width and length the print system gives in hundredths of a millimetre, as a
// standard size where it is one.
QPageSize PaperSizeOfMedia(int widthHundredthsMm, int lengthHundredthsMm);

} // namespace orvane::platform
