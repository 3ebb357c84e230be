#pragma once

#include "database/collections.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::tools
{

// A solve as the program's viewer would receive it.
struct ShownSolve {
    std::string text;
    // The loader could not load the solve whole: `text` is shortened and ends in the error note,
    // or is the note alone.
    bool errorNote = false;
    // The collection's index could not be opened or read to its end, so whether it holds the
    // title is not known: the index and the system's reason. `text` is then empty.
    std::string unreadable;
};

// Loads a solve through the program's own loader, as the viewer would (the scratch file in
// `root`/db is written where it can be). The viewer here takes texts of any length, so the error
// note comes only from a failure to read the solve; the loader tells whether it added the note,
// since the text may well quote it. Nothing when the collection's index, read whole, does not
// hold the title.
std::optional<ShownSolve> ShowSolve(std::string_view title, database::CollectionId collection,
                                    const std::filesystem::path& root = {});

} // namespace orvane::tools
