/*
 * Turns a whole number into text, with a leading blank where no minus sign stands.
 */
#include "windows/number_text.h"

namespace orvane::windows
{

QString ClassicNumberText(long long number)
{
    const QString digits = QString::number(number);
    // Zero takes the blank: 0 gives " 0", -7 gives "-7".
    return number < 0 ? digits : QLatin1Char(' ') + digits;
}

} // namespace orvane::windows
