#pragma once

// Title hashes for telling which lines of an index list the same title, without keeping the
// titles.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::database
{

// A 32-bit hash of a title: its bytes, sixteen at a time, go into two 64-bit lanes, each word mixed
// in by a multiply and a shift (a multiply-xorshift hash), so that the two lanes' multiplies
// overlap. Two titles with the same hash are told apart by comparing them.
inline std::uint32_t HashTitle(std::string_view title)
{
    constexpr std::uint64_t kFirst = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t kSecond = 0xC2B2AE3D27D4EB4FULL;
    const char* const bytes = title.data();
    const std::size_t size = title.size();
    std::uint64_t first = size * kFirst;
    std::uint64_t second = kSecond;
    const auto word = [bytes](std::size_t at, std::size_t length) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes + at, length);
        return value;
    };
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) {
        first = (first ^ word(at, 8)) * kFirst;
        second = (second ^ word(at + 8, 8)) * kSecond;
        first ^= first >> 29;
        second ^= second >> 32;
    }
    if (size - at >= 8) {
        first = (first ^ word(at, 8)) * kFirst;
        first ^= first >> 29;
        at += 8;
    }
    if (at < size) {
        second = (second ^ word(at, size - at)) * kSecond;
        second ^= second >> 32;
    }
    const std::uint64_t hash = (first ^ (second * kFirst)) * kSecond;
    return static_cast<std::uint32_t>(hash >> 32);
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
