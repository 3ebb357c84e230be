#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace orvane::testing
{

// While it lives, reading the file at `path` fails from byte `failAt` on (up to `failUntil`), as a
// disk with a bad sector there would: a read that reaches that byte returns what comes before it,
// and the next one fails with EIO. It works on the process's read() calls (the test program is
// linked with read() wrapped), whichever descriptor names the file.
class ReadFailure final
{
public:
    ReadFailure(const std::filesystem::path& path, std::size_t failAt,
                std::size_t failUntil = static_cast<std::size_t>(-1));
    ~ReadFailure();
    ReadFailure(const ReadFailure&) = delete;
    ReadFailure& operator=(const ReadFailure&) = delete;
};

// While it lives, counts the bytes the process's read() calls take from the file at `path`
// (through the same wrapping of read()), whichever descriptor names the file and on whatever
// thread.
class BytesRead final
{
public:
    explicit BytesRead(const std::filesystem::path& path);
    ~BytesRead();
    BytesRead(const BytesRead&) = delete;
    BytesRead& operator=(const BytesRead&) = delete;

    std::uint64_t Count() const;
};

} // namespace orvane::testing
