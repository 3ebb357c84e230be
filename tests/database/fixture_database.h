#pragma once

#include "database/collections.h"
#include "database/solve_loader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing
{

// An index line in the database's column layout, ended by CR LF.
std::string IndexLine(std::string_view dataFile, std::int64_t offset, std::int64_t blockCount,
                      std::string_view title);

// The stored form of a text: cut into 1024-byte blocks, the last one filled up with NUL, each
// byte scrambled.
std::string ScrambledBlocks(std::string_view text);

// A database folder in a fresh temporary directory (root/db/...), removed again at the end.
// All four database files exist, empty, from the start.
class FixtureDatabase final
{
public:
    FixtureDatabase();
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase&) = delete;
    FixtureDatabase& operator=(const FixtureDatabase&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Db(std::string_view name) const;

    void Write(std::string_view name, std::string_view bytes);
    void Append(std::string_view name, std::string_view bytes);
    std::string Read(std::string_view name) const;
    void Remove(std::string_view name);

    // Adds a solve at the end of the collection's data file and a line for it to its index.
    // Returns the line written.
    std::string AddSolve(database::CollectionId collection, std::string_view title,
                         std::string_view text);
    std::string AddSolveIn(std::string_view dataFile, database::CollectionId collection,
                           std::string_view title, std::string_view text);

private:
    std::filesystem::path root_;
};

// A viewer that records what the solve loader does to it and refuses texts over its capacity.
class RecordingViewer final : public database::ViewerSink
{
public:
    explicit RecordingViewer(std::size_t capacity = 1 << 20) : capacity_(capacity) {}

    void ShowProgress() override { ++showCount; }
    void SetProgress(double value) override { progress.push_back(value); }
    std::string GetText() const override { return text; }
    bool ReplaceText(std::string_view newText) override
    {
        ++replaceCalls;
        if (newText.size() > capacity_) {
            return false;
        }
        text = newText;
        return true;
    }

    std::string text;
    int showCount = 0;
    int replaceCalls = 0;
    std::vector<double> progress;

private:
    std::size_t capacity_;
};

} // namespace orvane::testing
