#include "collection_loader.h"

#include "database_files.h"
#include "index_reader.h"
#include "index_record.h"

#include <algorithm>
#include <array>
#include <string>

namespace orvane::database
{
namespace
{

float Progress(std::int64_t count, int scale)
{
    // An index longer than its scale would drive the bar past its range; it stops at 100.
    const double value = static_cast<double>(count) / scale * 100.0;
    return static_cast<float>(std::min(value, 100.0));
}

} // namespace

std::optional<CollectionId> LoadCollections(CatalogueSink& sink, const std::filesystem::path& root)
{
    const DatabaseFolder folder(root);
    std::array<IndexLineReader, 2> indexes;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        indexes[i].Open(folder, FileNameOf(kCollections[i].indexPath));
        sink.ExpectIndexBytes(kCollections[i].id, indexes[i].FileBytes());
    }
    auto failed = [&indexes]() -> std::optional<CollectionId> {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            if (indexes[i].Failed()) {
                return kCollections[i].id;
            }
        }
        return std::nullopt;
    };
    for (std::int64_t count = 0; !indexes[0].AtEnd() || !indexes[1].AtEnd(); ++count) {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            if (const auto line = indexes[i].NextLine()) {
                const Collection& collection = kCollections[i];
                sink.AddTitle(collection.id, TitleField(*line));
                sink.SetProgress(collection.id, Progress(count, collection.progressScale));
            }
        }
        if (failed()) {
            break;
        }
    }
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (indexes[i].Failed()) {
            sink.ReadFailed(kCollections[i].id, std::string(FileNameOf(kCollections[i].indexPath)) +
                                                    ": " + indexes[i].Reason());
            break;
        }
    }
    return failed();
}

} // namespace orvane::database
