#include "catalogue/title_finder.h"

#include "catalogue/ansi_text.h"
#include "catalogue/key_pair_search.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace orvane::catalogue
{

FoldedReader::FoldedReader() : bytes_(FoldedAnsiChars()), latin1_(FoldedLatin1Chars()) {}

char16_t FoldedReader::FoldWide(char16_t c)
{
    return FoldCaseChar(c);
}

namespace
{

// The key that every byte folding to `c` gives once bit 5 is set; none when they give different
// keys, or when no byte folds to `c`.
std::optional<unsigned char> ScanKey(const FoldedReader& folded, char16_t c)
{
    std::optional<unsigned char> key;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (folded.AtByte(b) != c)
            continue;
        const auto keyed = static_cast<unsigned char>(b | 0x20);
        if (key && *key != keyed)
            return std::nullopt;
        key = keyed;
    }
    return key;
}

} // namespace

FoldedFinder::FoldedFinder(std::u16string_view wanted, EntryTexts texts)
    : texts_(texts), wanted_(wanted)
{
    if (wanted_.empty())
        return;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        starts_[b] = folded_.AtByte(b) == wanted_.front();
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(wanted_.size(), keys_.size()); ++i) {
        const std::optional<unsigned char> key = ScanKey(folded_, wanted_[i]);
        if (!key)
            break;
        keys_[i] = *key;
        keyCount_ = i + 1;
    }
}

bool FoldedFinder::FoundIn(const ListEntry& entry) const
{
    if (wanted_.size() > entry.length)
        return false;
    if (wanted_.empty())
        return true;
    return entry.wide ? FoundInUnits(entry) : FoundInBytes(entry);
}

void FoldedFinder::FindIn(std::span<const ListEntry> entries, std::vector<int>& rows) const
{
    const std::size_t count = entries.size();
    for (std::size_t row = 0; row < count; ++row) {
        // In a sorted list the texts of neighbouring rows lie far apart in memory: ask for the
        // texts some rows ahead while this one is searched, so that the reads overlap.
        if (row + kReadAhead < count)
            PrefetchText(texts_, entries[row + kReadAhead]);
        // FoundIn, with the scan of bytes taken into the loop.
        const ListEntry& entry = entries[row];
        const bool found =
            wanted_.size() <= entry.length &&
            (wanted_.empty() || (entry.wide ? FoundInUnits(entry) : FoundInBytes(entry)));
        if (found)
            rows.push_back(static_cast<int>(row));
    }
}

bool FoldedFinder::MatchesAt(const unsigned char* bytes, std::size_t at) const
{
    for (std::size_t i = 1; i < wanted_.size(); ++i) {
        if (folded_.AtByte(bytes[at + i]) != wanted_[i])
            return false;
    }
    return true;
}

bool FoldedFinder::FoundInBytes(const ListEntry& entry) const
{
    assert(!wanted_.empty() && wanted_.size() <= entry.length);
    const unsigned char* const bytes = texts_.Bytes(entry);
    const std::size_t stop = entry.length - wanted_.size() + 1; // past the last place it can begin
    if (keyCount_ == 2) {
        // Both keys before any test: which places hold the first key alone is as good as
        // random, and a branch on it would be mispredicted about every other title. A text of
        // two characters or more leaves the byte after every place it can begin within the entry.
        std::array<std::size_t, kKeyPairStep> places;
        for (std::size_t at = 0; at < stop;) {
            const std::size_t found =
                KeyPairPlaces(bytes, at, stop, entry.length, keys_, places.data(), places.size());
            for (std::size_t i = 0; i < found; ++i) {
                if (starts_[bytes[places[i]]] && MatchesAt(bytes, places[i]))
                    return true;
            }
        }
        return false;
    }
    for (std::size_t at = 0; at < stop; ++at) {
        if (starts_[bytes[at]] && MatchesAt(bytes, at))
            return true;
    }
    return false;
}

bool FoldedFinder::FoundInUnits(const ListEntry& entry) const
{
    const char16_t* const units = texts_.Units(entry);
    const std::size_t last = entry.length - wanted_.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t i = 0;
        while (i < wanted_.size() && folded_.AtUnit(units[at + i]) == wanted_[i])
            ++i;
        if (i == wanted_.size())
            return true;
    }
    return false;
}

} // namespace orvane::catalogue
