#pragma once

#include "database/database_files.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::tools
{

// Asked before each step of a pack with the step's name ("create folder", "write ibm_a-k.db",
// "carry over", "exchange", "move new in", "remove old"); false fails the pack there. Tests stop a
// pack at each step with it.
using PackStep = std::function<bool(std::string_view step)>;

// The folder a pack builds the new database in, beside db/ (db.packing-, the process number and
// a random part), and its exchange with db/. Every file is created by name relative to a handle
// on the folder, never through a link and never over a file, and db/ is replaced by the new
// folder in one step (an exchange of the two names), so either the old database or the new one
// is whole in db/ at every instant. The new files and the build folder are flushed to the disk
// before the exchange, and the root folder after it, as package managers do, so that this holds
// through a power failure too: the exchange never reaches the disk before the files it puts in
// place.
//
// A file system that cannot exchange two names (a file system in user space, a network one)
// gets two plain renames instead: db/ is set aside (as db.replaced-, the process number and a
// random part), then the build folder takes its name. Between the two, db/ is missing for a
// moment: a reader finds no database there, never a mixed one, and one that has the folder open
// goes on reading the old database whole.
//
// One pack at a time works in a root folder: a pack holds a lock on the root folder's handle
// (flock) from the start to the end, and a second one is refused while it does. What an
// interrupted pack left beside db/ is made good when the next pack opens its folder: a db/ that
// was set aside and not replaced is put back, the user's folders go back into db/, and the rest
// is removed. A build that is not committed is removed when the PackFolder goes.
class PackFolder final
{
public:
    // `root` is the folder that holds db/; empty, the current directory.
    PackFolder(std::filesystem::path root, PackStep step);
    ~PackFolder();
    PackFolder(const PackFolder&) = delete;
    PackFolder& operator=(const PackFolder&) = delete;

    // Makes `root` if it is missing and the build folder in it. False with the reason in `why`,
    // writing nothing: when another pack works in `root`, or when db/ is read-only (a pack
    // replaces the folder and removes its files, which its mode forbids; mode 0555, as a copy from
    // a disc leaves it).
    bool Open(std::string& why);
    // Creates the file `name` in the build folder for writing. Invalid, with the reason, when it
    // cannot be created or the step hook fails it.
    database::FileHandle Create(const std::string& name, std::string& why);
    // Puts the build folder in db/'s place (the database folder as the program finds it, in any
    // letter case: a DB/ is replaced as DB/), with db/'s mode. The entries of the old db/ that the
    // pack did not write and `dropped` does not name (the scratch file, files and folders of the
    // user's own) are kept: files are linked into the new folder and folders moved into it before
    // the exchange, so the exchange takes them all into db/ at once. Then the old database goes.
    // False, with db/ as it was, when the exchange cannot be made; `warnings` gets what of the old
    // folder could not be removed after it.
    bool Commit(const std::function<bool(std::string_view name)>& dropped,
                std::vector<std::string>& warnings, std::string& why);

    const std::filesystem::path& DatabasePath() const { return databasePath_; }

private:
    bool Step(std::string_view name, std::string& why) const;
    bool Lock(std::string& why);
    bool RefuseReadOnlyDatabase(std::string& why) const;
    void MakeGoodLeftPacks() const;
    bool PutInPlace(const std::string& db, bool replacing, std::string& oldName,
                    std::string& why) const;
    void MoveBack(int old, const std::vector<std::string>& moved, std::string& why) const;

    std::filesystem::path root_;
    std::filesystem::path databasePath_;
    PackStep step_;
    database::FileHandle rootFolder_;
    bool locked_ = false;
    database::FileHandle build_;
    std::string buildName_;
    bool committed_ = false;
};

// Writes all of `bytes` to the file. False with the system's reason when it cannot.
bool WriteAll(int file, std::string_view bytes, std::string& why);
// Flushes a file written to onto the disk (fsync) and closes it, so that no later step can put in
// place a file whose data a power failure would still lose. False, with the system's reason in
// `why`, when the flush or the close reports a write that did not reach the disk.
bool CloseWritten(database::FileHandle& file, std::string& why);

} // namespace orvane::tools
