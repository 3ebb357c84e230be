#include "solve_loader.h"

#include "database_files.h"
#include "descrambler.h"
#include "index_reader.h"
#include "index_record.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace orvane::database
{
namespace
{

// The shortening retry takes 1000 characters off per step, for at most this many steps.
constexpr std::int64_t kRetryStep = 1000;
constexpr std::int64_t kMaxRetrySteps = 32;

// Reads the first `length` bytes of a file; nothing when they cannot all be read.
std::optional<std::string> ReadFront(std::FILE* file, std::int64_t length)
{
    if (file == nullptr || length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    if (std::fread(text.data(), 1, text.size(), file) != text.size()) {
        return std::nullopt;
    }
    return text;
}

std::int64_t FileLength(std::FILE* file)
{
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long length = std::ftell(file);
    return length < 0 ? 0 : length;
}

// Writes the record's blocks, descrambled, to the scratch file. The last block is trimmed of
// blanks at both ends, which also drops the fill after the text. Blocks that the data file does
// not hold read as fill. False when any step failed.
bool StageSolve(const IndexRecord& record, const std::filesystem::path& root,
                const std::filesystem::path& scratchPath, ViewerSink& viewer)
{
    bool ok = true;
    ScopedFile data;
    const auto dataPath = ResolveDataFile(root, record.dataFile);
    if (dataPath) {
        data.Reset(OpenForReading(*dataPath));
    }
    ok = ok && data;
    ScopedFile scratch(CreateForWriting(scratchPath));
    ok = ok && scratch;
    if (std::error_code ignored;
        scratch && data && std::filesystem::equivalent(*dataPath, scratchPath, ignored)) {
        // The scratch file named as the data file: its blocks are gone once it is emptied.
        std::filesystem::resize_file(scratchPath, 0, ignored);
    }
    std::int64_t written = 0;
    if (data && std::fseek(data.get(), static_cast<long>(record.offset), SEEK_SET) != 0) {
        ok = false;
    }

    std::array<char, kBlockSize> block{};
    for (std::int64_t i = 1; i <= record.blockCount; ++i) {
        const std::size_t got = data ? std::fread(block.data(), 1, block.size(), data.get()) : 0;
        if (got < block.size()) {
            std::memset(block.data() + got, ScrambleKey, block.size() - got);
            ok = false;
        }
        DescrambleBlock(block);
        const std::string_view text = i == record.blockCount
                                          ? TrimBlanks({block.data(), block.size()})
                                          : std::string_view{block.data(), block.size()};
        if (scratch && !text.empty()) {
            // Only what reached the file counts: the file is cut to this length afterwards.
            const std::size_t put = std::fwrite(text.data(), 1, text.size(), scratch.get());
            written += static_cast<std::int64_t>(put);
            ok = ok && put == text.size();
        }
        viewer.SetProgress(static_cast<double>(i) / static_cast<double>(record.blockCount) * 100.0);
    }
    if (!scratch) {
        return false;
    }
    // The scratch file was written over, not truncated: cut off what an earlier solve left.
    const bool closed = scratch.Close();
    std::error_code error;
    std::filesystem::resize_file(scratchPath, static_cast<std::uintmax_t>(written), error);
    return closed && !error && ok;
}

// Puts the staged text into the viewer. When any step of the load failed, the text is shortened
// 1000 characters at a time until the viewer takes it, and the error note goes under it.
void ShowStagedSolve(const std::filesystem::path& scratchPath, bool ok, ViewerSink& viewer)
{
    ScopedFile scratch(OpenForReading(scratchPath));
    ok = ok && scratch;
    const std::int64_t length = FileLength(scratch.get());
    if (length > 0) {
        const auto text = ReadFront(scratch.get(), length);
        ok = text && viewer.ReplaceText(*text) && ok;
    }
    if (ok) {
        return;
    }

    for (std::int64_t count = 1;; ++count) {
        scratch.Reset(OpenForReading(scratchPath));
        const std::int64_t shortened = length - kRetryStep * count;
        if (!scratch || count > kMaxRetrySteps || shortened <= 0) {
            // Nothing of the solve could be shown: the note stands alone, not under the text of
            // whatever was on view before.
            viewer.ReplaceText(LoadErrorNote(0, length));
            return;
        }
        const auto text = ReadFront(scratch.get(), shortened);
        if (text && viewer.ReplaceText(*text)) {
            viewer.ReplaceText(viewer.GetText() + "\r\n" + LoadErrorNote(shortened, length));
            return;
        }
    }
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
        return {};
    }
    text = text.substr(0, last + 1);
    return text.substr(text.find_first_not_of(' '));
}

std::string LoadErrorNote(std::int64_t loaded, std::int64_t total)
{
    std::string note(kLoadErrorLead);
    note += std::to_string(loaded);
    note += kLoadErrorOf;
    note += std::to_string(total);
    note += kLoadErrorTail;
    note += "\r\n";
    note += kLoadErrorAdvice;
    return note;
}

bool LoadSolve(std::string_view title, CollectionId collection, ViewerSink& viewer,
               const std::filesystem::path& root)
{
    viewer.ShowProgress();
    IndexLineReader index;
    if (!index.Open(root / CollectionFor(collection).indexPath)) {
        return false;
    }
    while (const auto line = index.NextLine()) {
        if (TitleField(*line) != title) {
            continue;
        }
        const IndexRecord record = ReadIndexRecord(*line);
        const std::filesystem::path scratchPath = root / kScratchPath;
        const bool ok = StageSolve(record, root, scratchPath, viewer);
        ShowStagedSolve(scratchPath, ok, viewer);
        return true;
    }
    return false;
}

} // namespace orvane::database
