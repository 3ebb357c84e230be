#pragma once

#include "collections.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::database
{

// What the solve loader drives in the solve viewer.
class ViewerSink
{
public:
    virtual ~ViewerSink() = default;
    virtual void ShowProgress() = 0;
    // From 0 to 100.
    virtual void SetProgress(double value) = 0;
    virtual std::string GetText() const = 0;
    // False when the viewer refuses the text (it is longer than the viewer holds).
    virtual bool ReplaceText(std::string_view text) = 0;
};

inline constexpr std::string_view kLoadErrorLead = "Error! Couldn't load solve! Loaded: ";
inline constexpr std::string_view kLoadErrorOf = " of ";
inline constexpr std::string_view kLoadErrorTail = " total bytes... ";
inline constexpr std::string_view kLoadErrorAdvice = "Please exit Orvane and try again...";

// What the loader keeps of a solve's last block: the block without the blanks at its ends, which
// also drops the fill after the text.
std::string_view TrimBlanks(std::string_view text);

// The note added under a solve that could not be loaded whole (without the CR LF that joins it
// to the text above it).
std::string LoadErrorNote(std::int64_t loaded, std::int64_t total);

// Finds `title` in the collection's index (first exact, case-sensitive match of the whole title
// field), stages the solve's descrambled text in the scratch file and puts it into the viewer.
// True when the index holds the title, whether or not its solve could be read; failures while
// loading are reported only by the error note under the text. `root` holds db/.
bool LoadSolve(std::string_view title, CollectionId collection, ViewerSink& viewer,
               const std::filesystem::path& root = {});

} // namespace orvane::database
