#include "solve_catalogue.h"

#include "index_reader.h"
#include "index_record.h"

#include <functional>

namespace orvane::database
{
namespace
{

constexpr std::string_view kScratchName = FileNameOf(kScratchPath);

// The characters of a line's columns that the line reaches.
std::string_view Columns(std::string_view line, std::size_t start, std::size_t width)
{
    return start < line.size() ? line.substr(start, width) : std::string_view();
}

} // namespace

bool SolveCatalogue::Read(std::optional<CollectionId> only)
{
    for (const Collection& collection : kCollections) {
        if (only && *only != collection.id) {
            continue;
        }
        IndexLineReader index;
        if (!index.Open(folder_, FileNameOf(collection.indexPath))) {
            return false;
        }
        collectionStart_ = titles.size();
        // Room for the lines of an index of titles of about 48 characters, at most half full.
        std::size_t room = 1024;
        while (room < index.FileBytes() / 40) {
            room *= 2;
        }
        slots_.assign(room, 0);
        while (const auto line = index.NextLine()) {
            const std::string_view title = TitleField(*line);
            if (!FirstLineOf(title)) {
                continue; // a later line of a title is never loaded
            }
            titles.push_back({collection.id, titleBytes_.size(), title.size(), SolveOf(*line)});
            titleBytes_ += title;
        }
        if (index.Failed()) {
            return false;
        }
    }
    return true;
}

bool SolveCatalogue::FirstLineOf(std::string_view title)
{
    if ((titles.size() - collectionStart_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>()(title) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0) {
            slots_[at] = static_cast<std::uint32_t>(titles.size() + 1);
            return true;
        }
        if (TitleOf(titles[slot - 1]) == title) {
            return false;
        }
    }
}

void SolveCatalogue::Grow()
{
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t place = collectionStart_; place < titles.size(); ++place) {
        std::size_t at = std::hash<std::string_view>()(TitleOf(titles[place])) & mask;
        while (slots_[at] != 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = static_cast<std::uint32_t>(place + 1);
    }
}

std::size_t SolveCatalogue::SolveOf(std::string_view line)
{
    using namespace index_columns;
    std::string_view named = Columns(line, kDataFileStart, kDataFileWidth);
    while (!named.empty() && named.back() == ' ') {
        named.remove_suffix(1);
    }
    auto number = fileNumbers_.find(named);
    if (number == fileNumbers_.end()) {
        // A data file named as the scratch file holds no solve: a load writes it anew.
        std::string inFolder = folder_.DataFileName(named).value_or("");
        if (inFolder == kScratchName) {
            inFolder.clear();
        }
        number = fileNumbers_.emplace(std::string(named), files_.size()).first;
        files_.push_back(std::move(inFolder));
    }
    const SolveKey key{number->second, ReadNumberField(Columns(line, kOffsetStart, kOffsetWidth)),
                       ReadNumberField(Columns(line, kBlockCountStart, kBlockCountWidth))};
    const auto [place, added] = keys_.emplace(key, solves.size());
    if (added) {
        solves.push_back(
            {files_[key.file], number->first, key.offset, key.blockCount, TitleMatches{}});
    }
    return place->second;
}

} // namespace orvane::database
