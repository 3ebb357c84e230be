#include "index_reader.h"

#include "database_files.h"

#include <cstring>

namespace orvane::database
{
namespace
{
constexpr std::size_t kChunkSize = 256 * 1024;
}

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
        const auto* lf =
            static_cast<const char*>(std::memchr(data + searched, '\n', end_ - searched));
        const std::size_t stop = lf != nullptr ? static_cast<std::size_t>(lf - data) : end_;
        const auto* cr =
            static_cast<const char*>(std::memchr(data + searched, '\r', stop - searched));
        if (cr != nullptr) {
            const std::string_view line(data + begin_,
                                        static_cast<std::size_t>(cr - data) - begin_);
            begin_ = static_cast<std::size_t>(cr - data) + 1;
            if (begin_ < end_) {
                if (buffer_[begin_] == '\n') {
                    ++begin_;
                }
            } else {
                skipLf_ = true; // the LF of a CR LF may arrive with the next chunk
            }
            return line;
        }
        if (lf != nullptr) {
            const std::string_view line(data + begin_, stop - begin_);
            begin_ = stop + 1;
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
