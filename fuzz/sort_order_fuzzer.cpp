// The sorted order (SortByFoldedText, which sorts by five packed characters at a time, and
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
#include <map>
#include <memory>
#include <string>
#include <vector>

using orvane::fuzz::Fail;
using namespace orvane::catalogue;

namespace
{

struct Text {
    std::u16string characters; // the entry's characters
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

    std::vector<unsigned char> memory;
    std::map<std::uint32_t, std::uint32_t> arrivals; // by offset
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
        // Laid out one after another in one memory, as a title store lays them out: each at an
        // offset of its own (an empty one takes a byte), UTF-16 at an even offset.
        const std::size_t length = text.characters.size();
        if ((flags & 2) != 0) {
            memory.resize(memory.size() + memory.size() % 2);
            const std::size_t at = memory.size();
            const auto* const from = reinterpret_cast<const unsigned char*>(text.characters.data());
            memory.insert(memory.end(), from, from + length * sizeof(char16_t));
            text.entry = ListEntry::OfUnits(at, length);
        } else {
            const std::size_t at = memory.size();
            memory.insert(memory.end(), bytes.begin(), bytes.end());
            text.entry = ListEntry::OfBytes(at, length);
        }
        if (length == 0)
            memory.push_back(0);
        arrivals[text.entry.offset] = static_cast<std::uint32_t>(i);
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
    const EntryTexts laidOut(memory.data());
    SortByFoldedText(entries, laidOut);
    std::stable_sort(merged.begin(), merged.end(), FoldedLess(laidOut));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (arrivals.at(entries[i].offset) != plain[i])
            Fail("SortByFoldedText disagrees with the plain stable sort");
        if (arrivals.at(merged[i].offset) != plain[i])
            Fail("FoldedLess disagrees with the plain order");
    }
    return 0;
}
