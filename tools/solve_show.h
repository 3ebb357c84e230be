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
};

// Loads a solve through the program's own loader, as the viewer would (the scratch file in
// `root`/db is written). The viewer here takes texts of any length, so the error note comes only
// from a failure to read or stage the solve. Nothing when the collection does not hold the title.
//
// Whether the note was added is told from what the loader did, not from the text, which may well
// quote the note: a load that succeeds hands the viewer the staged text once (or not at all when
// it is empty), so the viewer ends with exactly what the scratch file holds; a load that fails
// always replaces the text once more, with the shortened text and the note or the note alone.
std::optional<ShownSolve> ShowSolve(std::string_view title, database::CollectionId collection,
                                    const std::filesystem::path& root = {});

} // namespace orvane::tools
