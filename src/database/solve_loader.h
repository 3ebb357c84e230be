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

// What a load did beyond what the viewer shows, for callers that report it elsewhere.
struct LoadReport {
    // The solve could not be loaded whole: the viewer's text ends in the error note, or is the
    // note alone (or, when the viewer refused the note, the shortened text alone).
    bool errorNote = false;
    // What could not be read, for a log: the data file and the system's reason, or the first
    // block it does not hold. Empty when the solve was read whole. When the load found no line
    // for the title because the index could not be opened or read to its end: the index and the
    // system's reason.
    std::string failure;
};

// Whether a load stages its solve in the scratch file. A database in a folder that the system's
// users share is only read: the viewer gets the text just read, as from read-only media.
enum class Staging { ScratchFile, None };

// Finds `title` in the collection's index (first exact, case-sensitive match of the whole title
// field, titles cut at index_columns::kMaxTitleLength), reads and descrambles the solve, stages
// it in the scratch file and puts it into the viewer. True when the index holds the title,
// whether or not its solve could be read; failures while loading are reported only by the error
// note under the text (and in `report`). `root` holds db/.
//
// The solve is staged in a new file of db/ that has no name while it is written, so a load that
// is killed or fails leaves nothing behind, and the text the viewer gets is read back from that
// file's own handle, at most as many bytes as reached it. Once whole, the new file is renamed over
// the scratch file in one step, keeping the scratch file's permissions, unless something other
// than a writable regular file stands there. Neither the new file nor the scratch file it becomes
// is ever more readable than the data file the solve came from: the group and others may read it
// only where they may read that file. When the solve cannot be staged whole (db/ on
// read-only media, a full disk, the file-size limit), the staging is dropped, the scratch file
// stays as it was, and the viewer gets the text just read, without a note: the solve the user
// asked for was read whole. A folder whose entries cannot be renamed or removed (append-only) is
// taken as read-only media: a file staged there could neither take the scratch file's place nor
// go again, so none is made. With Staging::None no file is written, as when none can be.
bool LoadSolve(std::string_view title, CollectionId collection, ViewerSink& viewer,
               const std::filesystem::path& root = {}, LoadReport* report = nullptr,
               Staging staging = Staging::ScratchFile);

} // namespace orvane::database
