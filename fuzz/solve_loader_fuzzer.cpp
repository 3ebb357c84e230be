// Loads a solve from a database whose four files are cut from the input. Whatever they hold, the
// loader finds exactly the titles the index lines hold, shows the staged text (or as much of it as
// the viewer takes, with the note), keeps its progress within 0 to 100, leaves no file open and
// writes nothing but the scratch file.
//
// Header: byte 1 picks the collection (bit 0) and the index line whose title is asked (the rest);
// byte 2 sets how many characters the viewer holds (times 512; 0 for a megabyte).
#include "database/solve_loader.h"
#include "fuzz_database.h"

#include <cstddef>
#include <cstdint>

namespace
{

using namespace orvane;
using fuzz::Fail;

constexpr std::string_view kPrevious = "text on view before";

class Viewer final : public database::ViewerSink
{
public:
    explicit Viewer(std::size_t capacity) : capacity_(capacity) {}
    void ShowProgress() override { ++shown; }
    void SetProgress(double value) override
    {
        if (!(value >= 0.0 && value <= 100.0)) {
            Fail("progress outside 0 to 100");
        }
        ++steps;
    }
    std::string GetText() const override { return text; }
    bool ReplaceText(std::string_view newText) override
    {
        if (newText.size() > capacity_) {
            return false;
        }
        text = newText;
        return true;
    }

    std::string text{kPrevious};
    int shown = 0;
    int steps = 0;

private:
    std::size_t capacity_;
};

// The viewer shows the whole staged text, a front part of it with the note under it, the front
// part alone (the note did not fit), or the note alone.
bool ShowsStagedText(const std::string& text, const std::string& staged)
{
    const auto total = static_cast<std::int64_t>(staged.size());
    if (text == staged || text == database::LoadErrorNote(0, total)) {
        return true;
    }
    if (staged.starts_with(text)) {
        return true;
    }
    const std::size_t note = text.rfind("\r\n" + std::string(database::kLoadErrorLead));
    return note != std::string::npos && staged.starts_with(text.substr(0, note)) &&
           text.substr(note + 2) == database::LoadErrorNote(static_cast<std::int64_t>(note), total);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FuzzDatabase db;
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto collection =
        (data[0] & 1) ? database::CollectionId::LtoZ : database::CollectionId::AtoK;
    const fuzz::DatabaseFiles files = fuzz::UnpackFiles(input.substr(2));
    db.Lay(files);

    const std::string& index = files[(data[0] & 1) ? 2 : 0];
    const std::vector<std::string_view> lines = fuzz::IndexLines(index);
    std::string title;
    if (!lines.empty()) {
        const std::string_view line = lines[(data[0] >> 1) % lines.size()];
        title = line.size() > 34 ? line.substr(34) : std::string_view{};
    }

    Viewer viewer(data[1] == 0 ? std::size_t{1} << 20 : std::size_t{data[1]} * 512);
    const int descriptors = fuzz::OpenDescriptorCount();
    const bool found = database::LoadSolve(title, collection, viewer, db.Root());

    if (fuzz::OpenDescriptorCount() != descriptors) {
        Fail("a file was left open");
    }
    if (found != !lines.empty()) {
        Fail(found ? "found a title the index does not hold" : "missed a title the index holds");
    }
    if (viewer.shown != 1 || viewer.steps > 99) {
        Fail("progress bar shown other than once, or more steps than blocks");
    }
    if (found && viewer.text != kPrevious && !ShowsStagedText(viewer.text, db.Scratch())) {
        Fail("the viewer shows something other than the staged text");
    }
    if (!found && viewer.text != kPrevious) {
        Fail("the viewer changed for a title that was not found");
    }
    db.ExpectOnlyScratchWritten();
    return 0;
}
