/*
 * Loads a solve the way the viewer would, with CapturingViewer receiving the text, and sorts the
 * result into a shown solve, an unreadable index, or an absent title.
 */
#include "solve_show.h"

#include "database/solve_loader.h"

namespace orvane::tools
{
namespace
{

// A viewer without a text limit.
class CapturingViewer final : public database::ViewerSink
{
public:
    void ShowProgress() override {}
    void SetProgress(double) override {}
    std::string GetText() const override { return text; }
    // Accepts every text, so the loader never finds it too long.
    bool ReplaceText(std::string_view newText) override
    {
        text = newText;
        return true;
    }

    std::string text;
};

} // namespace

std::optional<ShownSolve> ShowSolve(std::string_view title, database::CollectionId collection,
                                    const std::filesystem::path& root)
{
    CapturingViewer viewer;
    database::LoadReport report;
    if (!database::LoadSolve(title, collection, viewer, root, &report)) {
        // A failure with a reason means the index could not be read; without one, the title is not
        // there.
        if (!report.failure.empty()) {
            return ShownSolve{{}, false, report.failure};
        }
        return std::nullopt;
    }
    return ShownSolve{std::move(viewer.text), report.errorNote, {}};
}

} // namespace orvane::tools
