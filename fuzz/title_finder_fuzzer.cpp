// The title search's finder (FoldedFinder, which scans titles kept as bytes 16 at a time) against
// a plain search over the folded characters, for a title kept as Windows-1252 bytes and the same
// title kept as UTF-16.
//
// With bit 3 of the second byte set, also the search of a list through the memory its texts lie
// in: the title's lines (split at line feeds) taken in turn, as bytes one after another with
// nothing between them, some also in UTF-16 when bit 2 is set, and the rows in the reverse of that
// order; so that a piece made up of the end of one line and the start of the next is tried too.
//
// Input: a byte for the length of the wanted text, a byte whose low bit picks how the wanted text
// is made (from the title's own characters with their case changed, or from the characters of
// UnitsFrom), then the title's bytes.
#include "catalogue/ansi_text.h"
#include "catalogue/title_finder.h"
#include "fuzz_database.h"
#include "plain_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using orvane::fuzz::Fail;
using namespace orvane::catalogue;

namespace
{

// The longest title whose lines are also searched as a list, and the entries of that list.
constexpr std::size_t kLongestListed = 256;
constexpr std::size_t kListed = 256;

// The search of the list described above, against the plain search of each line.
void CheckList(std::string_view title, bool someInUtf16, std::u16string_view folded)
{
    std::vector<std::string_view> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = title.find('\n', from);
        lines.push_back(title.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos)
            break;
        from = end + 1;
    }
    std::vector<std::u16string> units;
    std::vector<bool> holds;
    const auto fold = [](char16_t c) { return FoldCaseChar(c); };
    for (const std::string_view line : lines) {
        const QString text = FromAnsi(line);
        units.emplace_back(reinterpret_cast<const char16_t*>(text.utf16()),
                           static_cast<std::size_t>(text.size()));
        holds.push_back(orvane::fuzz::PlainIndexOf(units.back(), folded, 0, fold) >= 0);
    }

    // The lines in UTF-16 first, then the run of bytes, which ends the memory.
    const std::size_t count = kListed;
    std::vector<unsigned char> memory;
    std::vector<std::size_t> unitsAt;
    for (const std::u16string& line : units) {
        unitsAt.push_back(memory.size());
        const auto* const from = reinterpret_cast<const unsigned char*>(line.data());
        memory.insert(memory.end(), from, from + line.size() * sizeof(char16_t));
    }
    const std::size_t runFrom = memory.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lines[i % lines.size()];
        memory.insert(memory.end(), line.begin(), line.end());
    }
    std::vector<ListEntry> entries(count);
    std::vector<int> expected;
    std::size_t at = runFrom;
    std::size_t wide = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t line = i % lines.size();
        const std::size_t length = lines[line].size();
        if (someInUtf16 && i % 7 == 3) {
            entries[count - 1 - i] = ListEntry::OfUnits(unitsAt[line], length);
            ++wide;
        } else {
            entries[count - 1 - i] = ListEntry::OfBytes(at, length);
        }
        at += lines[line].size();
    }
    for (std::size_t row = 0; row < count; ++row) {
        if (holds[(count - 1 - row) % lines.size()])
            expected.push_back(static_cast<int>(row));
    }
    std::vector<int> found;
    const std::array<TextRun, 1> runs{TextRun(memory.data() + runFrom, memory.size() - runFrom)};
    FoldedFinder(folded, EntryTexts(memory.data())).FindIn(entries, runs, wide, found);
    if (found != expected)
        Fail("FoldedFinder over a list's memory disagrees with the plain search");
}

} // namespace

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

    // The title as bytes and as UTF-16, each in a buffer of its own exact size, searched each by a
    // finder over its buffer.
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[title.size()]);
    std::copy(title.begin(), title.end(), bytes.get());
    const std::unique_ptr<char16_t[]> units(new char16_t[title.size()]);
    std::copy(titleText.utf16(), titleText.utf16() + titleText.size(), units.get());
    const ListEntry asBytes = ListEntry::OfBytes(0, title.size());
    const ListEntry asUnits = ListEntry::OfUnits(0, title.size());
    const FoldedFinder inBytes(foldedView, EntryTexts(bytes.get()));
    const FoldedFinder inUnits(foldedView,
                               EntryTexts(reinterpret_cast<const unsigned char*>(units.get())));

    const auto fold = [](char16_t c) { return FoldCaseChar(c); };
    const bool plain =
        orvane::fuzz::PlainIndexOf({units.get(), title.size()}, foldedView, 0, fold) >= 0;
    if (inBytes.FoundIn(asBytes) != plain)
        Fail("FoldedFinder over bytes disagrees with the plain search");
    if (inUnits.FoundIn(asUnits) != plain)
        Fail("FoldedFinder over UTF-16 disagrees with the plain search");
    if ((data[1] & 8) != 0 && title.size() <= kLongestListed)
        CheckList(title, (data[1] & 4) != 0, foldedView);
    return 0;
}
