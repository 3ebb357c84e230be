#pragma once

#include "pack_folder.h"
#include "source_layout.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::tools
{

// The largest offset the index's 7-column offset field can hold.
inline constexpr std::int64_t kMaxIndexOffset = 9'999'999;
// The most blocks a solve may take: the index's block count field has two columns.
inline constexpr std::int64_t kMaxSolveBlocks = 99;

struct PackOptions {
    // A data file takes no further solve once its size passes this offset; the next solve starts
    // a further data file.
    std::int64_t maxOffset = kMaxIndexOffset;
    // Asked before each step of the pack (PackStep); none asks nothing.
    PackStep step;
};

// The name of the data file number `sequence` of a collection: ibm_a-k.db for 0, then
// ibm_a-k.d01, ibm_a-k.d02, ... (an index line has 11 columns for the name).
std::string DataFileName(database::CollectionId id, int sequence);

// The index line of one solve, ended by CR LF: data file name in columns 1-11, offset right-
// aligned in 16-22, block count right-aligned in 30-31, title from column 35.
std::string FormatIndexLine(std::string_view dataFile, std::int64_t offset, std::int64_t blocks,
                            std::string_view title);

// How many 1024-byte blocks a text takes.
std::int64_t BlocksFor(std::string_view text);

// Checks that every solve can be stored: a title holds no CR or LF, a text no NUL, and a text
// fits in 99 blocks (each an error naming the title). Warns of what the loader would not give
// back: blanks at either end of a solve's last block (it trims them) and a second solve of the
// same title in one collection (the first one wins).
bool CheckSource(const SourceDatabase& source, Diagnostics& diagnostics);

// Writes the four database files (and any further data files) as a new `root`/db. They are
// written into a folder of their own beside db/, which takes db/'s place in one step when all are
// complete (PackFolder): a pack that fails or is interrupted leaves db/ as it was, and a source
// that CheckSource refuses writes nothing at all. The new db/ keeps the old one's permissions and
// the entries that are not database files (the scratch file, files of one's own); data files of
// an earlier pack that the new index no longer names are dropped.
bool PackDatabase(const SourceDatabase& source, const std::filesystem::path& root,
                  Diagnostics& diagnostics, const PackOptions& options = {});

// Reads every solve of both indexes in `root`/db back as the program would show it: each block
// descrambled, the last one trimmed of blanks at both ends. A missing index, a data file that
// cannot be read or blocks that run past the end of their data file are errors.
bool UnpackDatabase(const std::filesystem::path& root, SourceDatabase& source,
                    Diagnostics& diagnostics);

} // namespace orvane::tools
