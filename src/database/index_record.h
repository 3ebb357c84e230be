#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::database
{

// One line of an index file, read by fixed columns (column 1 is the first character):
//   1-11 data file name, 16-22 byte offset, 30-31 block count, 35-end title.
struct IndexRecord {
    std::string dataFile;    // trailing blanks dropped
    std::int64_t offset = 0; // byte offset of the first block, from 0
    std::int64_t blockCount = 0;
    std::string title; // exactly as in the line, blanks included
};

namespace index_columns
{
inline constexpr std::size_t kDataFileStart = 0, kDataFileWidth = 11;
inline constexpr std::size_t kOffsetStart = 15, kOffsetWidth = 7;
inline constexpr std::size_t kBlockCountStart = 29, kBlockCountWidth = 2;
inline constexpr std::size_t kTitleStart = 34;
// The longest title read: a line is read up to this many characters of its title, and the rest
// of it up to its line end is skipped. The cut title is the line's title for the catalogues and
// for finding a solve, so the memory a line takes stays bounded whatever the index holds.
inline constexpr std::size_t kMaxTitleLength = 65536;
inline constexpr std::size_t kMaxLineLength = kTitleStart + kMaxTitleLength;
} // namespace index_columns

// Reads a numeric field: the decimal number its leading digits form, blanks ignored wherever
// they stand, stopping at the first other character; no digits read as 0.
std::int64_t ReadNumberField(std::string_view field);

// The title field of a line (column 35 to the end); empty for a line shorter than 35.
// `line` holds no line end.
std::string_view TitleField(std::string_view line);

// Cuts the four fields from a line without its line end. A short line gives each field the
// characters it reaches.
IndexRecord ReadIndexRecord(std::string_view line);

} // namespace orvane::database
