#include "solve_show.h"

#include "database/solve_loader.h"
#include "source_layout.h"

namespace orvane::tools
{
namespace
{

// A viewer without a text limit that counts how often its text is replaced.
class CapturingViewer final : public database::ViewerSink
{
public:
    void ShowProgress() override {}
    void SetProgress(double) override {}
    std::string GetText() const override { return text; }
    bool ReplaceText(std::string_view newText) override
    {
        ++replacements;
        text = newText;
        return true;
    }

    std::string text;
    int replacements = 0;
};

} // namespace

std::optional<ShownSolve> ShowSolve(std::string_view title, database::CollectionId collection,
                                    const std::filesystem::path& root)
{
    CapturingViewer viewer;
    if (!database::LoadSolve(title, collection, viewer, root)) {
        return std::nullopt;
    }
    std::string staged;
    const bool stagedRead = ReadFileBytes(root / database::kScratchPath, staged);
    const bool whole = viewer.replacements <= 1 && stagedRead && viewer.text == staged;
    return ShownSolve{std::move(viewer.text), !whole};
}

} // namespace orvane::tools
