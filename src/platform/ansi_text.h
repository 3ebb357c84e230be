#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace orvane::platform
{

// Windows-1252 bytes to characters and back, one byte to one character for all 256 values (the
// five unassigned bytes stand for the control characters U+0081, U+008D, U+008F, U+0090 and
// U+009D), so that lengths and positions agree and a decoded title encodes to the same bytes.
QString FromAnsi(std::string_view bytes);
// A character outside the code page becomes '?'.
std::string ToAnsi(QStringView text);

// Letter case folding over the characters of the code page (é and É fold together). Each
// character folds to exactly one character, so a folded text keeps its length and positions.
QString FoldCase(QStringView text);
char16_t FoldCaseChar(char16_t c);

} // namespace orvane::platform
