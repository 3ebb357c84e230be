#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fuzz
{

// One fuzz input holds a whole database: a header of the target's own, then the four database
// files in table order (A to K index, A to K data, L to Z index, L to Z data), each one ended by
// the separator. Files that the input does not reach are empty.
inline constexpr std::string_view kFileSeparator = "\n--8<--\n";
inline constexpr std::array<std::string_view, 4> kFileNames{"ibm_a-k.map", "ibm_a-k.db",
                                                            "ibm_l-z.map", "ibm_l-z.db"};
using DatabaseFiles = std::array<std::string, 4>;

std::string PackInput(std::string_view header, const DatabaseFiles& files);
DatabaseFiles UnpackFiles(std::string_view body);

// The lines of an index as the index files define them: CR LF, a lone LF and a lone CR each end a
// line, a last line without a line end is a line, and a line end at the end of the file starts no
// further line. Written apart from the core's own reader, to check it.
std::vector<std::string_view> IndexLines(std::string_view index);

// The number of descriptors the process holds.
int OpenDescriptorCount();

// Stops the run with the reason, so that the fuzzer keeps the input that broke a promise.
[[noreturn]] void Fail(std::string_view what);

// A database folder of this process's own (root/db/), laid anew for every input and removed when
// the process ends.
class FuzzDatabase final
{
public:
    FuzzDatabase();
    ~FuzzDatabase();
    FuzzDatabase(const FuzzDatabase&) = delete;
    FuzzDatabase& operator=(const FuzzDatabase&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Writes the four files and removes the scratch file a previous input left.
    void Lay(const DatabaseFiles& files);
    // Fails unless the four files still hold what was laid and db/ holds nothing else but the
    // scratch file.
    void ExpectOnlyScratchWritten() const;
    // The scratch file's bytes; empty when there is none.
    std::string Scratch() const;

private:
    std::filesystem::path root_;
    DatabaseFiles laid_;
    bool written_ = false;
};

} // namespace orvane::fuzz
