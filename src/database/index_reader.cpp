#include "index_reader.h"

#include "database_files.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::database
{
namespace
{

constexpr std::size_t kChunkSize = 256 * 1024;

// The first CR or LF in [from, to), or `to` when there is none. Index lines are short, so one
// pass that looks for both at once, 32 bytes at a time where the processor has the instructions
// for it, costs far less per line than a memchr call for each of the two.
const char* FindLineEnd(const char* from, const char* to)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto ends = [&](const char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    };
    for (; to - from >= 32; from += 32) {
        if (const unsigned found = ends(from) | ends(from + 16) << 16; found != 0) {
            return from + std::countr_zero(found);
        }
    }
    if (to - from >= 16) {
        if (const unsigned found = ends(from); found != 0) {
            return from + std::countr_zero(found);
        }
        from += 16;
    }
    while (from != to && *from != '\r' && *from != '\n') {
        ++from;
    }
    return from;
#else
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', to - from));
    const char* stop = lf != nullptr ? lf : to;
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', stop - from));
    return cr != nullptr ? cr : stop;
#endif
}

} // namespace

IndexLineReader::~IndexLineReader()
{
    Close();
}

bool IndexLineReader::Open(const std::filesystem::path& path)
{
    Close();
    file_ = OpenForReading(path);
    if (file_ == nullptr) {
        return false;
    }
    // The reader keeps its own buffer, so the stream's would only copy every byte twice.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.resize(kChunkSize);
    begin_ = end_ = 0;
    eof_ = false;
    skipLf_ = false;
    return true;
}

void IndexLineReader::Close()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    begin_ = end_ = 0;
    eof_ = true;
}

bool IndexLineReader::Fill()
{
    if (file_ == nullptr || eof_) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        buffer_.resize(buffer_.size() * 2); // a line longer than the buffer
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool IndexLineReader::AtEnd()
{
    for (;;) {
        if (begin_ < end_) {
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
        const char* end = FindLineEnd(data + searched, data + end_);
        if (end != data + end_) {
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
        const std::size_t pending = end_ - begin_;
        if (!Fill()) {
            const std::string_view line(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return line;
        }
        searched = begin_ + pending;
    }
}

} // namespace orvane::database
