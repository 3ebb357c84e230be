// Loads both catalogues from a database whose four files are cut from the input: every line of
// each index gives exactly its title, the bars stay within 0 to 100 and never go back, no file
// stays open and nothing is written.
#include "database/collection_loader.h"
#include "database/index_record.h"
#include "fuzz_database.h"

#include <cstddef>
#include <cstdint>

namespace
{

using namespace orvane;
using fuzz::Fail;

// Keeps each collection's titles in the order the loader hands them over, and checks every
// progress value the moment it arrives, so a bad value fails at the call that made it.
class Catalogue final : public database::CatalogueSink
{
public:
    void AddTitle(database::CollectionId collection, std::string_view title) override
    {
        titles[Slot(collection)].emplace_back(title);
    }
    void SetProgress(database::CollectionId collection, float value) override
    {
        float& bar = bars[Slot(collection)];
        // The negated range test also fails on NaN, since every comparison with NaN is false; an
        // equal value passes, so a bar may stay where it is.
        if (!(value >= 0.0f && value <= 100.0f) || value < bar) {
            Fail("progress outside 0 to 100, or going back");
        }
        bar = value;
    }

    std::vector<std::string> titles[2];
    float bars[2] = {0.0f, 0.0f};

private:
    static int Slot(database::CollectionId collection)
    {
        return collection == database::CollectionId::AtoK ? 0 : 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so one folder serves the process's whole run; Lay rewrites only the files that
    // differ from the previous input.
    static fuzz::FuzzDatabase db;
    const fuzz::DatabaseFiles files =
        fuzz::UnpackFiles({reinterpret_cast<const char*>(data), size});
    db.Lay(files);

    // Counted before the check and the load, so any descriptor either of them leaves open shows as
    // a difference.
    const int descriptors = fuzz::OpenDescriptorCount();
    if (!database::CheckDatabaseFiles(db.Root())) {
        Fail("the start-up check failed with all four files present");
    }
    Catalogue catalogue;
    database::LoadCollections(catalogue, db.Root());
    if (fuzz::OpenDescriptorCount() != descriptors) {
        Fail("a file was left open");
    }

    for (int slot = 0; slot < 2; ++slot) {
        // slot * 2 picks each collection's index: file 0 for A to K, file 2 for L to Z.
        const std::vector<std::string_view> lines = fuzz::IndexLines(files[slot * 2]);
        if (catalogue.titles[slot].size() != lines.size()) {
            Fail("the catalogue does not have one entry per index line");
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (catalogue.titles[slot][i] != database::TitleField(lines[i])) {
                Fail("a catalogue entry is not its line's title");
            }
        }
    }
    db.ExpectOnlyScratchWritten();
    return 0;
}
