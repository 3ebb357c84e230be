#include "index_reader.h"

#include "database_files.h"
#include "index_record.h"
#include "vector_clones.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvane::database
{
namespace
{

constexpr std::size_t kChunkSize = std::size_t{256} * 1024;
static_assert(kChunkSize > index_columns::kMaxLineLength, "a whole line fits in one chunk");

constexpr std::size_t kLineEndLanes = 32;
using LineEndLanes = char __attribute__((vector_size(kLineEndLanes)));

// The first lane of `hits` (each lane all ones or all zeros) that is set; kLineEndLanes for none.
// The lanes are read as four 64-bit words, eight lanes a word, and the first set lane of a word is
// found from its lowest (or, on a big-endian processor, highest) set bit, without a loop over the
// lanes.
inline std::size_t FirstSetLane(const decltype(LineEndLanes{} == 0) & hits)
{
    std::uint64_t words[kLineEndLanes / sizeof(std::uint64_t)];
    std::memcpy(words, &hits, sizeof words);
    for (std::size_t word = 0; word < std::size(words); ++word) {
        if (words[word] != 0) {
            const int bit = std::endian::native == std::endian::little
                                ? std::countr_zero(words[word])
                                : std::countl_zero(words[word]);
            return word * sizeof(std::uint64_t) + static_cast<std::size_t>(bit) / 8;
        }
    }
    return kLineEndLanes;
}

// The first CR or LF in [from, to), or `to` when there is none. Index lines are short, so one
// pass that looks for both at once, 32 bytes at a time (in one step where the processor has
// 32-byte vector instructions, vector_clones.h), costs far less per line than a memchr call for
// each of the two.
ORVANE_VECTOR_CLONES const char* FindLineEnd(const char* from, const char* to)
{
    for (; to - from >= static_cast<std::ptrdiff_t>(kLineEndLanes); from += kLineEndLanes) {
        LineEndLanes bytes;
        std::memcpy(&bytes, from, sizeof bytes);
        if (const std::size_t lane = FirstSetLane((bytes == '\r') | (bytes == '\n'));
            lane < kLineEndLanes) {
            return from + lane;
        }
    }
    while (from != to && *from != '\r' && *from != '\n') {
        ++from;
    }
    return from;
}

// The first place from `from` up to `last` (inclusive) whose character is `front` and whose
// character `size - 1` places further on is `back`, or `last + 1` when there is none: a
// first-and-last-byte vector search, 32 places at a time.
ORVANE_VECTOR_CLONES const char* NextFrontAndBack(const char* from, const char* last,
                                                  std::size_t size, char front, char back)
{
    for (; last - from >= static_cast<std::ptrdiff_t>(kLineEndLanes) - 1; from += kLineEndLanes) {
        LineEndLanes firsts;
        LineEndLanes lasts;
        std::memcpy(&firsts, from, sizeof firsts);
        std::memcpy(&lasts, from + size - 1, sizeof lasts);
        if (const std::size_t lane = FirstSetLane((firsts == front) & (lasts == back));
            lane < kLineEndLanes) {
            return from + lane;
        }
    }
    for (; from <= last; ++from) {
        if (*from == front && from[size - 1] == back) {
            return from;
        }
    }
    return last + 1;
}

// The first place in [from, to) that `wanted` accepts and that holds `text` (two characters or
// more) whole, or nothing. Only places whose first and last characters are the text's are put to
// `wanted`, and only those it accepts are compared whole.
template <typename Wanted>
const char* FindText(const char* from, const char* to, std::string_view text, const Wanted& wanted)
{
    const std::size_t size = text.size();
    assert(size >= 2);
    if (to - from < static_cast<std::ptrdiff_t>(size)) {
        return nullptr;
    }
    const char* const last = to - size; // the last place the text fits
    for (const char* at = NextFrontAndBack(from, last, size, text.front(), text.back()); at <= last;
         at = NextFrontAndBack(at + 1, last, size, text.front(), text.back())) {
        if (wanted(at) && std::memcmp(at + 1, text.data() + 1, size - 2) == 0) {
            return at;
        }
    }
    return nullptr;
}

// The last CR or LF in [from, to), or nothing when there is none.
const char* FindLastLineEnd(const char* from, const char* to)
{
    while (to != from) {
        --to;
        if (*to == '\r' || *to == '\n') {
            return to;
        }
    }
    return nullptr;
}

} // namespace

IndexLineReader::~IndexLineReader()
{
    Close();
}

bool IndexLineReader::Open(const std::filesystem::path& path)
{
    errno = 0; // left so when the file opens but is not a regular file
    return Start(OpenForReading(path));
}

bool IndexLineReader::Open(const DatabaseFolder& folder, std::string_view name)
{
    errno = 0; // left so when the file opens but is not a regular file
    return Start(folder.OpenForReading(name));
}

std::string IndexLineReader::Reason() const
{
    return error_ != 0 ? SystemReason(error_) : "not a regular file";
}

bool IndexLineReader::Start(FileHandle file)
{
    Close();
    if (!file) {
        failed_ = true;
        error_ = errno;
        return false;
    }
    file_ = std::move(file);
    struct stat status {
    };
    fileBytes_ = ::fstat(file_.get(), &status) == 0 && status.st_size > 0
                     ? static_cast<std::uint64_t>(status.st_size)
                     : 0;
    buffer_.resize(kChunkSize);
    begin_ = end_ = 0;
    offset_ = dataEnd_ = holeEnd_ = 0;
    eof_ = false;
    failed_ = false;
    skipLf_ = false;
    skipRest_ = false;
    return true;
}

bool IndexLineReader::Rewind()
{
    if (!file_ || ::lseek(file_.get(), 0, SEEK_SET) != 0) {
        return false;
    }
    begin_ = end_ = 0;
    offset_ = dataEnd_ = holeEnd_ = 0;
    eof_ = false;
    failed_ = false;
    error_ = 0;
    skipLf_ = false;
    skipRest_ = false;
    return true;
}

void IndexLineReader::Close()
{
    file_.Close();
    fileBytes_ = 0;
    begin_ = end_ = 0;
    eof_ = true;
}

// A hole of a sparse file reads as NUL bytes, which hold no line end. The reader reads the file's
// data only: each read ends where a hole begins (SEEK_HOLE from the read's start), and the NULs of
// a hole that a line takes are put into the buffer rather than read, no more of them than reach
// the line's limit. The rest of a line cut there is passed over by going on at the next data
// (SEEK_DATA), so an index of small islands of data far apart costs the time of its data, not of
// its size, however small the islands and the holes between them.
bool IndexLineReader::Fill()
{
    if (!file_ || eof_) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // A line is cut at its limit before it fills the buffer, so there is always room.
    const std::size_t room = buffer_.size() - end_;
    for (;;) {
        // The file is read up to the size it had when it was opened: an index that keeps growing
        // while it is read (a file another program appends to without end) is read as it was then.
        if (offset_ >= fileBytes_) {
            eof_ = true;
            return false;
        }
        if (offset_ >= holeEnd_) {
            FindData();
        }
        if (offset_ < dataEnd_) {
            break;
        }
        if (!skipRest_ || begin_ != end_) {
            // The hole's NULs up to the limit of the line they are part of.
            const std::size_t pending = end_ - begin_;
            const std::size_t lineRest = pending < index_columns::kMaxLineLength
                                             ? index_columns::kMaxLineLength - pending
                                             : 1;
            assert(offset_ < holeEnd_ && room > 0);
            const auto nuls = static_cast<std::size_t>(
                std::min<std::uint64_t>({room, lineRest, holeEnd_ - offset_}));
            std::memset(buffer_.data() + end_, 0, nuls);
            end_ += nuls;
            offset_ += nuls;
            ReadFromOffset();
            return true;
        }
        // The rest of a cut line: it goes on at the next data.
        offset_ = holeEnd_;
        ReadFromOffset();
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(room, dataEnd_ - offset_));
    ssize_t got = 0;
    do {
        got = ::read(file_.get(), buffer_.data() + end_, wanted);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        eof_ = true;
        failed_ = got < 0;
        error_ = failed_ ? errno : 0;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    offset_ += static_cast<std::uint64_t>(got);
    return true;
}

// Finds the stretch of the file that starts at offset_: the data up to the next hole, or the hole
// offset_ is in, up to the next data. A file system that cannot tell has its files all data; so
// has a file that is shorter now than when it was opened, whose reading then ends as usual.
void IndexLineReader::FindData()
{
    const auto at = static_cast<off_t>(offset_);
    dataEnd_ = holeEnd_ = fileBytes_;
    const off_t hole = ::lseek(file_.get(), at, SEEK_HOLE);
    if (hole > at) {
        dataEnd_ = holeEnd_ = std::min(static_cast<std::uint64_t>(hole), fileBytes_);
    } else if (hole == at) {
        const off_t data = ::lseek(file_.get(), at, SEEK_DATA);
        if (data > at || (data < 0 && errno == ENXIO)) { // ENXIO: no data after the hole
            dataEnd_ = offset_;
            holeEnd_ =
                data > at ? std::min(static_cast<std::uint64_t>(data), fileBytes_) : fileBytes_;
        }
    }
    ReadFromOffset();
}

// Puts the file's position, where read() reads, at offset_.
void IndexLineReader::ReadFromOffset()
{
    ::lseek(file_.get(), static_cast<off_t>(offset_), SEEK_SET);
}

bool IndexLineReader::AtEnd()
{
    if (failed_) {
        return true; // what the buffer still holds is the front of a line the disk cut short
    }
    for (;;) {
        if (begin_ < end_) {
            if (skipRest_) {
                const char* data = buffer_.data();
                const char* end = FindLineEnd(data + begin_, data + end_);
                begin_ = static_cast<std::size_t>(end - data);
                if (begin_ == end_) {
                    continue; // the whole chunk is the rest of the cut line
                }
                skipRest_ = false;
                skipLf_ = *end == '\r';
                ++begin_;
                continue;
            }
            if (skipLf_) {
                skipLf_ = false;
                if (buffer_[begin_] == '\n') {
                    ++begin_;
                    continue;
                }
            }
            return false;
        }
        if (!Fill()) {
            return true;
        }
    }
}

std::optional<std::string_view> IndexLineReader::NextLine()
{
    if (AtEnd()) {
        return std::nullopt;
    }
    std::size_t searched = begin_; // bytes before this hold no line end
    for (;;) {
        const char* data = buffer_.data();
        const std::size_t limit = std::min(end_, begin_ + index_columns::kMaxLineLength);
        const char* end = FindLineEnd(data + searched, data + limit);
        if (end != data + limit) {
            const std::string_view line(data + begin_,
                                        static_cast<std::size_t>(end - data) - begin_);
            begin_ = static_cast<std::size_t>(end - data) + 1;
            if (*end == '\r') {
                if (begin_ < end_) {
                    if (buffer_[begin_] == '\n') {
                        ++begin_;
                    }
                } else {
                    skipLf_ = true; // the LF of a CR LF may arrive with the next chunk
                }
            }
            return line;
        }
        if (limit - begin_ == index_columns::kMaxLineLength) {
            // The line reaches its limit without an end: it is handed out cut, and the next
            // call skips the rest of it.
            const std::string_view line(data + begin_, index_columns::kMaxLineLength);
            begin_ = limit;
            skipRest_ = true;
            return line;
        }
        const std::size_t pending = end_ - begin_;
        if (!Fill()) {
            if (failed_) {
                return std::nullopt; // the front of a line the disk could not give whole
            }
            const std::string_view line(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return line;
        }
        searched = begin_ + pending;
    }
}

std::optional<std::string_view> IndexLineReader::NextLineWith(std::string_view text,
                                                              std::size_t column)
{
    SkipLinesWithout(text, column);
    return NextLine();
}

// Rather than find the end of every line, the buffer is searched for the text itself, which
// passes over most bytes without looking at each: a line holds the text at the column only where
// it is found with the line's start `column` bytes before it. Lines that end in the buffer and
// do not hold it are passed over as a whole; the rest of the last one is searched again with the
// next chunk.
void IndexLineReader::SkipLinesWithout(std::string_view text, std::size_t column)
{
    if (text.size() < 2 || text.find_first_of("\r\n") != std::string_view::npos) {
        return;
    }
    // The buffer starts with a whole line at `begin_` whenever AtEnd says there is one.
    while (!AtEnd()) {
        const char* data = buffer_.data();
        // Only a place with a line's start `column` bytes before it, and no line end between,
        // is compared whole, so no line costs more than one comparison.
        const char* const first = data + begin_;
        const auto atColumn = [first, column](const char* at) {
            const char* start = at - column;
            return (start == first || start[-1] == '\r' || start[-1] == '\n') &&
                   FindLineEnd(start, at) == at;
        };
        if (begin_ + column < end_) {
            if (const char* found = FindText(first + column, data + end_, text, atColumn)) {
                begin_ = static_cast<std::size_t>(found - column - data);
                return;
            }
        }
        const char* lastEnd = FindLastLineEnd(data + begin_, data + end_);
        if (lastEnd == nullptr) {
            return; // one line fills the buffer: NextLine reads it, cut as it must be
        }
        begin_ = static_cast<std::size_t>(lastEnd - data) + 1;
        if (*lastEnd == '\r') {
            skipLf_ = true; // the LF of a CR LF may come first in the next chunk
        }
        if (begin_ < end_ && !Fill()) {
            return; // the last line has no line end, or the disk failed: NextLine tells which
        }
    }
}

} // namespace orvane::database
