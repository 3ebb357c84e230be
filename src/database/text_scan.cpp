#include "text_scan.h"

#include "ansi_fold.h"
#include "vector_clones.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace orvane::database
{
namespace
{

constexpr std::size_t kLanes = 32;
using Lanes = unsigned char __attribute__((vector_size(kLanes)));

// The bytes that fold to `byte`, a byte of the folded pattern: the byte itself and, for a small
// letter, its capital; the byte twice when nothing else folds to it. Matching case, the byte
// alone (twice).
std::array<unsigned char, 2> KeysOf(unsigned char byte, bool matchCase)
{
    if (matchCase) {
        return {byte, byte};
    }
    std::array<unsigned char, 2> keys{byte, byte};
    std::size_t found = 0;
    for (std::size_t other = 0; other < kAnsiFold.size(); ++other) {
        if (kAnsiFold[other] == byte) {
            // The two-key search relies on this: no byte class of the folding has three members.
            assert(found < keys.size());
            keys[found++] = static_cast<unsigned char>(other);
        }
    }
    return keys;
}

// The first position from `from` up to `end` (exclusive; the bytes up to end + last are
// readable) whose byte agrees with one of `firstKeys` and whose byte `last` further on agrees
// with one of `lastKeys`: a candidate for a match, to be compared whole. `end` for none.
ORVANE_VECTOR_CLONES std::size_t NextCandidate(const unsigned char* text, std::size_t from,
                                               std::size_t end, std::size_t last,
                                               std::array<unsigned char, 2> firstKeys,
                                               std::array<unsigned char, 2> lastKeys)
{
    std::size_t at = from;
    for (; at + kLanes <= end; at += kLanes) {
        Lanes head;
        Lanes tail;
        std::memcpy(&head, text + at, sizeof head);
        std::memcpy(&tail, text + at + last, sizeof tail);
        const auto hit = ((head == firstKeys[0]) | (head == firstKeys[1])) &
                         ((tail == lastKeys[0]) | (tail == lastKeys[1]));
        std::uint64_t words[kLanes / sizeof(std::uint64_t)];
        std::memcpy(words, &hit, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0) {
            continue;
        }
        for (std::size_t i = 0; i < kLanes; ++i) {
            if (hit[i] != 0) {
                return at + i;
            }
        }
    }
    for (; at < end; ++at) {
        const unsigned char head = text[at];
        const unsigned char tail = text[at + last];
        if ((head == firstKeys[0] || head == firstKeys[1]) &&
            (tail == lastKeys[0] || tail == lastKeys[1])) {
            return at;
        }
    }
    return end;
}

} // namespace

TextPattern::TextPattern(std::string_view pattern, bool matchCase)
    : pattern_(pattern), matchCase_(matchCase)
{
    if (!matchCase_) {
        for (char& c : pattern_) {
            c = static_cast<char>(kAnsiFold[static_cast<unsigned char>(c)]);
        }
    }
    if (!pattern_.empty()) {
        firstKeys_ = KeysOf(static_cast<unsigned char>(pattern_.front()), matchCase_);
        lastKeys_ = KeysOf(static_cast<unsigned char>(pattern_.back()), matchCase_);
    }
}

bool TextPattern::MatchesAt(const unsigned char* at) const
{
    const auto* wanted = reinterpret_cast<const unsigned char*>(pattern_.data());
    if (matchCase_) {
        return std::memcmp(at, wanted, pattern_.size()) == 0;
    }
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        if (kAnsiFold[at[i]] != wanted[i]) {
            return false;
        }
    }
    return true;
}

std::size_t TextPattern::Find(std::string_view text, std::size_t from) const
{
    if (pattern_.empty() || text.size() < pattern_.size()) {
        return std::string_view::npos;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t end = text.size() - pattern_.size() + 1; // one past the last start
    const std::size_t last = pattern_.size() - 1;
    while (from < end) {
        const std::size_t at = NextCandidate(bytes, from, end, last, firstKeys_, lastKeys_);
        if (at == end) {
            break;
        }
        if (MatchesAt(bytes + at)) {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

std::size_t TextPattern::FindPlain(std::string_view text, std::size_t from) const
{
    if (pattern_.empty() || text.size() < pattern_.size()) {
        return std::string_view::npos;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = from; at + pattern_.size() <= text.size(); ++at) {
        if (MatchesAt(bytes + at)) {
            return at;
        }
    }
    return std::string_view::npos;
}

std::size_t TextPattern::Count(std::string_view text) const
{
    std::size_t count = 0;
    for (std::size_t at = Find(text); at != std::string_view::npos; at = Find(text, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace orvane::database
