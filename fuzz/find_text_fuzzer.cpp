// Find-in-text with letter case ignored (IndexOfIgnoringCase, with its 8-characters-at-a-time
// scan) against a plain search over the folded characters, from any starting place, in texts of
// any characters and in texts of the characters that matter to folding.
//
// Input: a byte for the starting place, a byte for the length of the wanted text, a byte whose
// low bit picks how the rest becomes characters (UnitsFrom); the wanted text is taken from the
// rest's beginning, the text is the rest.
#include "catalogue/ansi_text.h"
#include "fuzz_database.h"
#include "plain_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using orvane::fuzz::Fail;
using namespace orvane::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::u16string units = orvane::fuzz::UnitsFrom(rest, (data[2] & 1) != 0);
    const std::size_t wantedLength = std::min<std::size_t>(data[1] % 24, units.size());
    // Each text in a buffer of its own exact size, so that a read past its end is caught.
    const std::unique_ptr<char16_t[]> text(new char16_t[units.size()]);
    std::copy(units.begin(), units.end(), text.get());
    const std::unique_ptr<char16_t[]> wanted(new char16_t[wantedLength]);
    // The wanted text is a piece of the text with its letter case changed, or the beginning.
    const std::size_t piece = units.empty() ? 0 : data[0] % (units.size() - wantedLength + 1);
    for (std::size_t i = 0; i < wantedLength; ++i) {
        const char16_t c = units[((data[2] & 2) != 0 ? piece : 0) + i];
        wanted[i] = (data[2] & 4) != 0 ? QChar(c).toUpper().unicode() : c;
    }
    const QStringView textView(text.get(), static_cast<qsizetype>(units.size()));
    const QStringView wantedView(wanted.get(), static_cast<qsizetype>(wantedLength));
    const auto fold = [](char16_t c) { return FoldCaseChar(c); };

    for (const std::size_t from : {std::size_t{0}, std::size_t{data[0]}, units.size()}) {
        const std::int64_t plain = orvane::fuzz::PlainIndexOf(
            {text.get(), units.size()}, {wanted.get(), wantedLength}, from, fold);
        const qsizetype found =
            IndexOfIgnoringCase(textView, wantedView, static_cast<qsizetype>(from));
        if (found != plain)
            Fail("IndexOfIgnoringCase disagrees with the plain search");
        const qsizetype qt =
            FoldCase(textView).indexOf(FoldCase(wantedView), static_cast<qsizetype>(from));
        if (from <= units.size() && found != qt)
            Fail("IndexOfIgnoringCase disagrees with searching the folded texts");
    }
    return 0;
}
