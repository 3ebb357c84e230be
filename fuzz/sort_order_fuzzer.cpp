// The sorted order (SortByFoldedText, which sorts by eight packed characters at a time, and
// FoldedLess, which the list merges with) against a plain stable sort comparing each character's
// plain sort key: the code page byte of its folded form.
//
// Input: lines ended by LF. The first line is a beginning shared by the entries that ask for it;
// each further line is an entry whose first byte says whether the shared beginning comes before
// it (bit 0) and whether it is kept as UTF-16 made from its bytes by UnitsFrom (bit 1, picked
// characters when bit 2 is set too) rather than as Windows-1252 bytes.
#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "fuzz_database.h"
#include "plain_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using orvane::fuzz::Fail;
using namespace orvane::catalogue;

namespace
{

struct Text {
    std::u16string characters; // the entry's characters
    std::unique_ptr<unsigned char[]> bytes;
    std::unique_ptr<char16_t[]> units;
    ListEntry entry{};
};

bool PlainLess(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string_view> lines;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2)
        return 0;
    const std::string_view shared = lines[0];

    std::vector<Text> texts(lines.size() - 1);
    std::vector<std::vector<std::int64_t>> keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view line = lines[i + 1];
        const unsigned flags = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
        std::string bytes = (flags & 1) != 0 ? std::string(shared) : std::string();
        bytes += line.substr(line.empty() ? 0 : 1);
        Text& text = texts[i];
        if ((flags & 2) != 0) {
            text.characters = orvane::fuzz::UnitsFrom(bytes, (flags & 4) != 0);
        } else {
            const QString decoded = FromAnsi(bytes);
            text.characters.assign(reinterpret_cast<const char16_t*>(decoded.utf16()),
                                   static_cast<std::size_t>(decoded.size()));
        }
        const auto length = static_cast<std::uint32_t>(text.characters.size());
        if ((flags & 2) != 0) {
            text.units.reset(new char16_t[length]);
            std::copy(text.characters.begin(), text.characters.end(), text.units.get());
            text.entry = ListEntry::OfUnits(text.units.get(), length, i);
        } else {
            text.bytes.reset(new unsigned char[length]);
            std::copy(bytes.begin(), bytes.end(), text.bytes.get());
            text.entry = ListEntry::OfBytes(text.bytes.get(), length, i);
        }
        for (const char16_t c : text.characters) {
            const std::int64_t key = orvane::fuzz::PlainSortKey(c);
            // A character that the plain folding cannot tell is compared by the sort's own key.
            keys[i].push_back(key >= 0 ? key : SortKey(c));
            if (key >= 0 && key != SortKey(c))
                Fail("SortKey differs from the plain sort key");
        }
    }

    std::vector<std::uint32_t> plain(texts.size());
    for (std::uint32_t i = 0; i < plain.size(); ++i)
        plain[i] = i;
    std::stable_sort(plain.begin(), plain.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return PlainLess(keys[a], keys[b]); });

    std::vector<ListEntry> entries;
    for (const Text& text : texts)
        entries.push_back(text.entry);
    std::vector<ListEntry> merged = entries;
    SortByFoldedText(entries);
    std::stable_sort(merged.begin(), merged.end(), FoldedLess);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (entries[i].arrival != plain[i])
            Fail("SortByFoldedText disagrees with the plain stable sort");
        if (merged[i].arrival != plain[i])
            Fail("FoldedLess disagrees with the plain order");
    }
    return 0;
}
