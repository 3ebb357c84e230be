#pragma once

#include "database_files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::database
{

// Reads an index file line by line in large chunks, handing out each line in place, without its
// line end. CR LF, a lone LF and a lone CR each end a line; a last line without a line end is a
// line too, and a file that ends with a line end has no empty line after it. A line longer than
// index_columns::kMaxLineLength is handed out cut to that length; the rest of it is skipped.
class IndexLineReader final
{
public:
    IndexLineReader() = default;
    ~IndexLineReader();
    IndexLineReader(const IndexLineReader&) = delete;
    IndexLineReader& operator=(const IndexLineReader&) = delete;

    // False when the file cannot be opened for reading (a directory cannot); the reader has then
    // failed (Failed, Reason).
    bool Open(const std::filesystem::path& path);
    // The same for a file of the database folder, opened relative to its handle.
    bool Open(const DatabaseFolder& folder, std::string_view name);
    void Close();
    // Goes back to the first line of the file opened, for a second reading of the same file.
    // False when the file cannot be read from its start again.
    bool Rewind();
    bool IsOpen() const { return static_cast<bool>(file_); }
    // The size of the file as it was opened, in bytes: how much the lines hold at most.
    std::uint64_t FileBytes() const { return fileBytes_; }

    // True once every line has been handed out (also when the file is not open), or once
    // reading failed.
    bool AtEnd();
    // True when the file reported a failure before its end: the lines handed out are not all
    // of them.
    bool Failed() const { return failed_; }
    // The system's error number for that failure (0 when the file opened but is not a regular
    // file).
    int Error() const { return error_; }
    // The system's words for that failure.
    std::string Reason() const;

    // The next line, valid until the next call; nothing at the end of the file.
    std::optional<std::string_view> NextLine();
    // The next line that may hold `text` at `column` (0 for the first character), as NextLine
    // hands it out. Every line passed over does not hold it there; the line given may not either
    // (its text may go on, or end before). A text shorter than two characters, or one that holds
    // a line end, passes over nothing.
    std::optional<std::string_view> NextLineWith(std::string_view text, std::size_t column);

private:
    bool Start(FileHandle file);
    bool Fill();
    void FindData();
    void ReadFromOffset();
    void SkipLinesWithout(std::string_view text, std::size_t column);

    FileHandle file_;
    std::uint64_t fileBytes_ = 0;
    std::uint64_t offset_ = 0; // where the next read starts in the file
    // The stretch of the file from offset_ on, as FindData found it: data up to dataEnd_, then a
    // hole up to holeEnd_ (none when they are equal). Both at most fileBytes_.
    std::uint64_t dataEnd_ = 0;
    std::uint64_t holeEnd_ = 0;
    // Bytes come into the buffer by read() alone (and a hole's NULs, set where they are needed),
    // so it is not cleared first: a small index touches no more of it than its own size.
    template <typename T> struct UnclearedAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = UnclearedAllocator<U>;
        };
        template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    };
    std::vector<char, UnclearedAllocator<char>> buffer_;
    std::size_t begin_ = 0; // first unread byte in buffer_
    std::size_t end_ = 0;   // one past the last valid byte in buffer_
    bool eof_ = false;      // the file has no more bytes to read
    bool failed_ = false;   // reading failed before the file's end
    int error_ = 0;         // the system's error number for the failure
    bool skipRest_ = false; // the previous line was cut: skip to its line end
    bool skipLf_ = false;   // the previous line ended in CR: a LF right after belongs to it
};

} // namespace orvane::database
