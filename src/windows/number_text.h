#pragma once

#include <QString>

namespace orvane::windows
{

// The classic number-to-text conversion: a blank before a number that is not negative, the minus
// sign before one that is (" 12", "-3").
QString ClassicNumberText(long long number);

} // namespace orvane::windows
