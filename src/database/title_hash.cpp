#include "title_hash.h"

#include <chrono>
#include <random>

namespace orvane::database
{

TitleHashKey TitleHashKey::Random()
{
    TitleHashKey key;
    try {
        std::random_device random;
        key.first = (std::uint64_t{random()} << 32) ^ random();
        key.second = (std::uint64_t{random()} << 32) ^ random();
    } catch (const std::exception&) {
        // No random source: the clock and where this process's stack lies still differ between
        // runs, which an index written in advance cannot foresee.
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        key.first = now * 0x9E3779B97F4A7C15ULL;
        key.second = reinterpret_cast<std::uintptr_t>(&key) ^ (now << 17);
    }
    return key;
}

} // namespace orvane::database
