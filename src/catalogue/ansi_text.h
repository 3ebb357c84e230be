#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <string>
#include <string_view>

namespace orvane::catalogue
{

// Windows-1252 bytes to characters and back, one byte to one character for all 256 values (the
// five unassigned bytes stand for the control characters U+0081, U+008D, U+008F, U+0090 and
// U+009D), so that lengths and positions agree and a decoded title encodes to the same bytes.
QString FromAnsi(std::string_view bytes);
// A character outside the code page becomes '?'.
std::string ToAnsi(QStringView text);
// Writes the bytes of `text` to `out` (room for text.size() bytes) and returns true when every
// character is in the code page; false, with `out` unfinished, when one is not.
bool EncodeAnsi(QStringView text, char* out);

// Letter case folding over the characters of the code page (é and É fold together). Each
// character folds to exactly one character, so a folded text keeps its length and positions.
QString FoldCase(QStringView text);
char16_t FoldCaseChar(char16_t c);

// The character each byte stands for, folded: FoldCaseChar of the byte's character.
const std::array<char16_t, 256>& FoldedAnsiChars();
// The characters U+0000 to U+00FF, folded.
const std::array<char16_t, 256>& FoldedLatin1Chars();

// The position (from 0) of the first occurrence of `wanted` in `text` at or after `from`, letter
// case ignored: the same as FoldCase(text).indexOf(FoldCase(wanted), from), without folding
// the whole text first. -1 for none.
qsizetype IndexOfIgnoringCase(QStringView text, QStringView wanted, qsizetype from = 0);

} // namespace orvane::catalogue
