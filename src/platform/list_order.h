#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvane::platform
{

// One entry of a list box, its characters kept elsewhere.
struct ListEntry {
    const char16_t* text;
    std::uint32_t length;
    std::uint32_t arrival; // the entry's number in order of arrival

    std::u16string_view Text() const { return {text, length}; }
};

// Alphabetical order ignoring letter case: the texts compared character by character, each folded
// to one case (FoldCaseChar), a text that begins the other coming first.
bool FoldedLess(const ListEntry& a, const ListEntry& b);

// Sorts entries into that order, equal texts keeping their order.
void SortByFoldedText(std::span<ListEntry> entries);

} // namespace orvane::platform
