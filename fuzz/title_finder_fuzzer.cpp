// The title search's finder (FoldedFinder, which scans titles kept as bytes 16 at a time) against
// a plain search over the folded characters, for a title kept as Windows-1252 bytes and the same
// title kept as UTF-16.
//
// Input: a byte for the length of the wanted text, a byte whose low bit picks how the wanted text
// is made (from the title's own characters with their case changed, or from the characters of
// UnitsFrom), then the title's bytes.
#include "fuzz_database.h"
#include "plain_text.h"
#include "platform/ansi_text.h"
#include "platform/list_order.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using orvane::fuzz::Fail;
using namespace orvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view title(reinterpret_cast<const char*>(data) + 2, size - 2);
    const QString titleText = FromAnsi(title);
    std::u16string wanted;
    const std::size_t length = data[0] % 20;
    if ((data[1] & 1) != 0) {
        wanted = orvane::fuzz::UnitsFrom(title.substr(0, length), true);
    } else {
        const std::size_t from = title.size() > length ? data[1] % (title.size() - length + 1) : 0;
        for (std::size_t i = from; i < std::min(title.size(), from + length); ++i) {
            const QChar c = titleText[static_cast<qsizetype>(i)];
            wanted.push_back(((data[1] & 2) != 0 ? c.toUpper() : c.toLower()).unicode());
        }
    }
    const QString folded =
        FoldCase(QStringView(wanted.data(), static_cast<qsizetype>(wanted.size())));
    const std::u16string_view foldedView(reinterpret_cast<const char16_t*>(folded.utf16()),
                                         static_cast<std::size_t>(folded.size()));
    const FoldedFinder finder(foldedView);

    // The title as bytes and as UTF-16, each in a buffer of its own exact size.
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[title.size()]);
    std::copy(title.begin(), title.end(), bytes.get());
    const std::unique_ptr<char16_t[]> units(new char16_t[title.size()]);
    std::copy(titleText.utf16(), titleText.utf16() + titleText.size(), units.get());
    const auto length32 = static_cast<std::uint32_t>(title.size());
    const ListEntry asBytes{bytes.get(), length32, 0, 0};
    const ListEntry asUnits{units.get(), length32, 1, 1};

    const auto fold = [](char16_t c) { return FoldCaseChar(c); };
    const bool plain =
        orvane::fuzz::PlainIndexOf({units.get(), title.size()}, foldedView, 0, fold) >= 0;
    if (finder.FoundIn(asBytes) != plain)
        Fail("FoldedFinder over bytes disagrees with the plain search");
    if (finder.FoundIn(asUnits) != plain)
        Fail("FoldedFinder over UTF-16 disagrees with the plain search");
    return 0;
}
