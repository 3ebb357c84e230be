#pragma once

// Finding a text in a solve's text, letter case ignored by the program's byte folding
// (ansi_fold.h) or matched exactly.
//
// The scan is a first-and-last-byte vector search: for 32 positions at a time it compares the
// byte at each position with the keys of the pattern's first byte, and the byte as far on as the
// pattern's last byte lies from its first with the keys of that last byte, and only a position
// where both agree is compared whole, one candidate position at a time. Ignoring case, every byte
// folds together with at most one other byte (a capital and its small letter), so each end of the
// pattern has two keys, the two-key search; matching case, the two keys are the same byte. The
// loop is built once for 32-byte vector instructions and once for the rest, chosen when the
// program starts, as the descrambler is. FindPlain is the plain twin the fuzz target holds it
// against.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::database
{

class TextPattern final
{
public:
    // An empty pattern finds nothing.
    TextPattern(std::string_view pattern, bool matchCase);

    bool Empty() const { return pattern_.empty(); }
    std::size_t Size() const { return pattern_.size(); }

    // The position of the first match at or after `from`; npos for none. Matches may overlap:
    // the next one is looked for from one past the start of the last.
    std::size_t Find(std::string_view text, std::size_t from = 0) const;
    // The same by comparing each position in turn.
    std::size_t FindPlain(std::string_view text, std::size_t from = 0) const;
    // How many matches the text holds, overlapping ones counted.
    std::size_t Count(std::string_view text) const;

private:
    bool MatchesAt(const unsigned char* at) const;

    std::string pattern_; // folded unless matching case
    bool matchCase_;
    std::array<unsigned char, 2> firstKeys_{};
    std::array<unsigned char, 2> lastKeys_{};
};

} // namespace orvane::database
