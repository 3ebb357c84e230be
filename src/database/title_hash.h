#pragma once

// Title hashes for telling which lines of an index list the same title, without keeping the
// titles.
//
// The hash is keyed: SipHash-1-3 (one compression round a word, three to finish) under a 128-bit
// key drawn from the system's random source for each reading of the indexes. An index cannot be
// made of titles that share a hash, since what they hash to depends on a key it cannot know; with
// a hash anyone can compute (or undo), a few hundred thousand titles made to share one would
// make every title of them compared with every other, and probe tables fill in long runs.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::database
{

// The key of the title hash.
struct TitleHashKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;

    // A key from the system's random source.
    static TitleHashKey Random();
};

// A 32-bit hash of a title under `key`: SipHash-1-3 of its bytes, folded to 32 bits, the words
// read in the machine's byte order (a hash is only compared with hashes of the same run). Two
// titles with the same hash are told apart by comparing them.
inline std::uint32_t HashTitle(std::string_view title, const TitleHashKey& key)
{
    std::uint64_t v0 = key.first ^ 0x736F6D6570736575ULL;
    std::uint64_t v1 = key.second ^ 0x646F72616E646F6DULL;
    std::uint64_t v2 = key.first ^ 0x6C7967656E657261ULL;
    std::uint64_t v3 = key.second ^ 0x7465646279746573ULL;
    const auto round = [&] {
        v0 += v1;
        v1 = std::rotl(v1, 13) ^ v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = std::rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = std::rotl(v1, 17) ^ v2;
        v2 = std::rotl(v2, 32);
    };
    const auto compress = [&](std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    };
    const char* const bytes = title.data();
    const std::size_t size = title.size();
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        compress(word);
    }
    // The last word: the bytes left, and the length in its top byte.
    std::uint64_t last = 0;
    if (at < size) {
        std::memcpy(&last, bytes + at, size - at);
    }
    compress(last | (static_cast<std::uint64_t>(size) << 56));
    v2 ^= 0xFF;
    round();
    round();
    round();
    const std::uint64_t hash = v0 ^ v1 ^ v2 ^ v3;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Title hashes, each with the place of a line, in an open-addressing table with linear probing.
class LineOfHash final
{
public:
    explicit LineOfHash(std::size_t entries)
    {
        std::size_t room = 16;
        while (room < entries * 2) {
            room *= 2;
        }
        slots_.resize(room);
    }
    void Put(std::uint32_t hash, std::size_t line)
    {
        Slot& slot = SlotOf(hash);
        slot.hash = hash;
        slot.lineAfter = static_cast<std::uint32_t>(line + 1);
    }
    // The line put last with the hash, or nothing.
    std::optional<std::size_t> Find(std::uint32_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.lineAfter == 0) {
                return std::nullopt;
            }
            if (slot.hash == hash) {
                return slot.lineAfter - 1;
            }
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t lineAfter = 0; // 0 for an empty slot
    };
    Slot& SlotOf(std::uint32_t hash)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            if (slots_[at].lineAfter == 0 || slots_[at].hash == hash) {
                return slots_[at];
            }
        }
    }
    std::vector<Slot> slots_;
};

} // namespace orvane::database
