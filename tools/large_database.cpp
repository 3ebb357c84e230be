// orvane-bigdb OUT_DIR N_PER_COLLECTION [POOL_SIZE]
//
// Writes a large database of invented content into OUT_DIR/db: N titles in each collection's
// index (titles starting A to K in the first, L to Z in the second), and the solves they name.
// The same arguments always give the same bytes.
//
// Titles are assembled from word lists through a bijection of the line number, so every title of
// an index is different and neighbouring lines share nothing; they run from about 10 to 80
// characters (48 on average), share their first words with many others, come in mixed letter
// case, and some hold Windows-1252 letters above 127. Lines share solves: each collection has a
// pool of up to 1400 solves of 1 to 98 blocks plus one of 99 blocks, and every line names one of
// them. The pool is larger than one data file may grow (the index's offset field has 7 digits), so
// a full pool spills into a further data file, named like ibm_a-k.d01. POOL_SIZE sets a pool of
// its own size instead (at most N_PER_COLLECTION, and at most what 99 data files hold): with
// POOL_SIZE equal to N_PER_COLLECTION, every line names a solve of its own.

#include "database/collections.h"
#include "database/descrambler.h"
#include "database_packer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

using orvane::database::CollectionId;
using orvane::database::kBlockSize;

using orvane::tools::DataFileName;
using orvane::tools::kMaxIndexOffset;
using orvane::tools::kMaxSolveBlocks;

constexpr std::uint64_t kMaxPoolSize = 1400;

// Small, fast and the same everywhere (splitmix64).
class Random final
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    template <typename List> std::string_view Pick(const List& list)
    {
        return list[Below(std::size(list))];
    }

private:
    std::uint64_t state_;
};

// Words in Windows-1252: \xE9 e acute, \xE2 a circumflex, \xF1 n tilde, \xFC u umlaut,
// \xF6 o umlaut, \xE6 ae, \xDF sharp s, \xEA e circumflex.
constexpr std::array<std::string_view, 44> kLeadsAtoK{
    "Amber",  "Ancient", "Arcane",  "Astral",  "Black",     "Blood",      "Broken",  "Castle",
    "Chrono", "Crimson", "Crystal", "Cyber",   "Caf\xE9",   "Ch\xE2teau", "Dark",    "Dead",
    "Deep",   "Dragon",  "Dream",   "Dungeon", "D\xE6mon",  "Earth",      "Echo",    "Elder",
    "Ember",  "Eternal", "Fallen",  "Fire",    "Forgotten", "Frost",      "F\xEAte", "Galactic",
    "Ghost",  "Gold",    "Grim",    "Hidden",  "Hollow",    "Iron",       "Island",  "Ivory",
    "Jade",   "Jungle",  "Kingdom", "Knight"};
constexpr std::array<std::string_view, 44> kLeadsLtoZ{"Labyrinth",
                                                      "Last",
                                                      "Legend",
                                                      "Lost",
                                                      "Lunar",
                                                      "Mage",
                                                      "Magic",
                                                      "Ma\xF1"
                                                      "ana",
                                                      "Midnight",
                                                      "Mystic",
                                                      "Necro",
                                                      "Neon",
                                                      "Night",
                                                      "Nova",
                                                      "Ocean",
                                                      "Omega",
                                                      "Orbital",
                                                      "Pirate",
                                                      "Planet",
                                                      "Phantom",
                                                      "Quantum",
                                                      "Quest",
                                                      "Radiant",
                                                      "R\xE9sistance",
                                                      "Realm",
                                                      "Rogue",
                                                      "Ruins",
                                                      "Sacred",
                                                      "Shadow",
                                                      "Se\xF1or",
                                                      "Silent",
                                                      "Space",
                                                      "Star",
                                                      "Stra\xDF"
                                                      "e",
                                                      "Storm",
                                                      "Temple",
                                                      "Thunder",
                                                      "Twilight",
                                                      "Under",
                                                      "Vampire",
                                                      "Void",
                                                      "Wizard",
                                                      "Zero",
                                                      "Z\xFCrich"};
constexpr std::array<std::string_view, 40> kSecondWords{
    "Quest",    "Wars",      "Legends",  "Chronicles", "Tales",    "Saga",    "Adventure",
    "Odyssey",  "Mysteries", "Conquest", "Rising",     "Hunter",   "Raiders", "Knights",
    "Lords",    "Forge",     "Gate",     "Keep",       "Tower",    "Runner",  "Tactics",
    "Dreams",   "Empire",    "Frontier", "Horizon",    "Isle",     "Maze",    "Mission",
    "Protocol", "Siege",     "Strike",   "Voyage",     "Warriors", "Zone",    "Caf\xE9",
    "F\xEAte",  "R\xFCins",  "Pilots",   "Detective",  "Racer"};
constexpr std::array<std::string_view, 21> kOfClauses{"",
                                                      " of the Lost Moon",
                                                      " of the Amber Lantern",
                                                      " of the Seven Seas",
                                                      " of the Forgotten King",
                                                      " of the Iron Crown",
                                                      " of the Sunken City",
                                                      " of Doom",
                                                      " of Zorn",
                                                      " of the Ancients",
                                                      " of the Crystal Caves",
                                                      " of the Northern Wastes",
                                                      " of the Black Tower",
                                                      " of Eternity",
                                                      " of the Dragon's Eye",
                                                      " of the Ch\xE2teau Noir",
                                                      " of Se\xF1or Ort\xEDz",
                                                      " of the Fallen Star",
                                                      " of Time",
                                                      " of the Deep",
                                                      " of the Last Emperor"};
constexpr std::array<std::string_view, 8> kSequels{"",    " II",     " III",          " 2",
                                                   " IV", " Deluxe", " Gold Edition", " '96"};
constexpr std::array<std::string_view, 12> kSubtitles{"",
                                                      ": The Lost Chapter",
                                                      ": Return of the Shadow",
                                                      " - Director's Cut",
                                                      ": Revenge",
                                                      " - Walkthrough v1.2",
                                                      ": The Final Battle",
                                                      " (CD-ROM)",
                                                      ": Secrets of the Caf\xE9",
                                                      " - Expansion Pack",
                                                      ": Beyond the Gate",
                                                      " (Shareware)"};
// Most titles as written, some in capitals, some in small letters.
constexpr std::array<char, 8> kCaseStyles{'N', 'N', 'N', 'N', 'N', 'N', 'U', 'L'};

static_assert(kLeadsAtoK.size() == kLeadsLtoZ.size());
constexpr std::uint64_t kTitleSpace = kLeadsAtoK.size() * kSecondWords.size() * kOfClauses.size() *
                                      kSequels.size() * kSubtitles.size() * kCaseStyles.size();
// Coprime to kTitleSpace, so that line -> (line * kTitleStride + offset) mod kTitleSpace is a
// bijection: distinct lines always get distinct titles.
constexpr std::uint64_t kTitleStride = 1'000'003;

std::string Title(CollectionId collection, std::uint64_t line)
{
    const auto& leads = collection == CollectionId::AtoK ? kLeadsAtoK : kLeadsLtoZ;
    std::uint64_t code = (line * kTitleStride + 12345) % kTitleSpace;
    auto digit = [&code](std::size_t radix) {
        const auto value = static_cast<std::size_t>(code % radix);
        code /= radix;
        return value;
    };
    std::string title(leads[digit(leads.size())]);
    title += ' ';
    title += kSecondWords[digit(kSecondWords.size())];
    title += kOfClauses[digit(kOfClauses.size())];
    title += kSequels[digit(kSequels.size())];
    title += kSubtitles[digit(kSubtitles.size())];
    const char style = kCaseStyles[digit(kCaseStyles.size())];
    for (char& c : title) {
        if (style == 'U' && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (style == 'L' && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return title;
}

constexpr std::array<std::string_view, 12> kVerbs{"Go",    "Walk",  "Head", "Run",
                                                  "Sneak", "Climb", "Swim", "Return",
                                                  "Crawl", "Drive", "Fly",  "Teleport"};
constexpr std::array<std::string_view, 10> kDirections{"north",
                                                       "south",
                                                       "east",
                                                       "west",
                                                       "up",
                                                       "down",
                                                       "back",
                                                       "upstairs",
                                                       "through the door",
                                                       "across the bridge"};
constexpr std::array<std::string_view, 16> kPlaces{
    "old mill",      "throne room",    "Caf\xE9 du Nord", "harbour",    "crypt",
    "market square", "wizard's tower", "Ch\xE2teau Noir", "sewers",     "control room",
    "armoury",       "library",        "cave mouth",      "lighthouse", "Se\xF1or Ort\xEDz's shop",
    "landing pad"};
constexpr std::array<std::string_view, 16> kItems{
    "rusty key",   "lantern", "crowbar", "amulet",        "map fragment",
    "silver coin", "rope",    "keycard", "crystal shard", "bottle of cr\xE8me",
    "blue gem",    "scroll",  "fuse",    "torch",         "password note",
    "medallion"};
constexpr std::array<std::string_view, 10> kActions{"Pick up the",
                                                    "Use the",
                                                    "Examine the",
                                                    "Give the innkeeper the",
                                                    "Combine the rope with the",
                                                    "Drop the",
                                                    "Show the guard the",
                                                    "Put the",
                                                    "Open the box with the",
                                                    "Throw the"};
constexpr std::array<std::string_view, 8> kAsides{
    "Save your game here!",
    "Watch out for the guard; he patrols every 30 seconds.",
    "If you miss it, you cannot finish the game.",
    "This part is timed, so be quick.",
    "The code changes every game: read it off the wall.",
    "Talk to everybody twice.",
    "(Tip: the music changes when you are close.)",
    "You get 25 points for this."};

// Appends sentences, wrapped at 72 columns with CR LF, until `text` reaches `length` bytes,
// then cuts it there. The text neither starts nor ends with a blank, so the loader's trimming of
// the last block takes nothing from it.
std::string SolveText(Random& random, std::string_view title, std::size_t length)
{
    std::string text;
    text.reserve(length + 128);
    text += title;
    text += "\r\nComplete solution\r\n\r\n";
    std::size_t column = 0;
    int chapter = 1;
    auto word = [&](std::string_view w) {
        if (column > 0 && column + 1 + w.size() > 72) {
            text += "\r\n";
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += w;
        column += w.size();
    };
    auto sentence = [&](std::string_view s) {
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t end = s.find(' ', start);
            if (end == std::string_view::npos) {
                end = s.size();
            }
            word(s.substr(start, end - start));
            start = end + 1;
        }
    };
    while (text.size() < length) {
        if (random.Below(12) == 0) {
            text += column > 0 ? "\r\n\r\n" : "\r\n";
            text += "Chapter ";
            text += std::to_string(chapter++);
            text += " - The ";
            text += random.Pick(kPlaces);
            text += "\r\n\r\n";
            column = 0;
        }
        sentence(std::string(random.Pick(kVerbs)) + " " + std::string(random.Pick(kDirections)) +
                 " to the " + std::string(random.Pick(kPlaces)) + ".");
        sentence(std::string(random.Pick(kActions)) + " " + std::string(random.Pick(kItems)) + ".");
        if (random.Below(3) == 0) {
            sentence(random.Pick(kAsides));
        }
    }
    text.resize(length);
    if (text.back() == ' ') {
        text.back() = '.';
    }
    return text;
}

struct PooledSolve {
    std::string dataFile;
    std::int64_t offset = 0;
    std::int64_t blocks = 0;
};

// Writes a file under a temporary name and renames it into place once it is complete, so an
// interrupted run never leaves a file that looks finished.
class OutputFile final
{
public:
    explicit OutputFile(std::filesystem::path path)
        : path_(std::move(path)), temp_(path_.string() + ".part"),
          file_(std::fopen(temp_.c_str(), "wb"))
    {
        if (file_ == nullptr) {
            throw std::system_error(errno, std::generic_category(), temp_.string());
        }
    }
    ~OutputFile()
    {
        if (file_ != nullptr) {
            std::fclose(file_);
            std::error_code ignored;
            std::filesystem::remove(temp_, ignored);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes)
    {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            throw std::system_error(errno, std::generic_category(), temp_.string());
        }
    }
    void Commit()
    {
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if (closed != 0) {
            throw std::system_error(errno, std::generic_category(), temp_.string());
        }
        std::filesystem::rename(temp_, path_);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path temp_;
    std::FILE* file_;
};

// Writes the solve pool of a collection into its data files and returns where each solve went.
std::vector<PooledSolve> WritePool(const std::filesystem::path& db,
                                   const orvane::database::Collection& collection,
                                   std::size_t poolSize)
{
    std::vector<PooledSolve> pool;
    pool.reserve(poolSize);
    Random random(0x5EED0000ULL + static_cast<std::uint64_t>(collection.id));
    int sequence = 0;
    std::string dataFile = DataFileName(collection.id, sequence);
    auto out = std::make_unique<OutputFile>(db / dataFile);
    std::int64_t offset = 0;
    const std::size_t largest = poolSize / 3;
    for (std::size_t i = 0; i < poolSize; ++i) {
        // Mostly short solves, a long tail, and one of the most blocks an index line can give.
        const std::int64_t blocks =
            i == largest ? kMaxSolveBlocks
                         : std::min<std::int64_t>(
                               kMaxSolveBlocks - 1,
                               1 + static_cast<std::int64_t>(-std::log(1.0 - random.Unit()) * 7));
        const std::size_t length =
            (static_cast<std::size_t>(blocks) - 1) * kBlockSize + 1 + random.Below(kBlockSize);
        std::string stored = SolveText(random, Title(collection.id, i), length);
        stored.resize(static_cast<std::size_t>(blocks) * kBlockSize, '\0');
        for (std::size_t b = 0; b < stored.size(); b += kBlockSize) {
            orvane::database::ScrambleBlock(orvane::database::Block(stored.data() + b, kBlockSize));
        }
        if (offset > kMaxIndexOffset) {
            out->Commit();
            dataFile = DataFileName(collection.id, ++sequence);
            out = std::make_unique<OutputFile>(db / dataFile);
            offset = 0;
        }
        out->Write(stored);
        pool.push_back({dataFile, offset, blocks});
        offset += static_cast<std::int64_t>(stored.size());
    }
    out->Commit();
    return pool;
}

void WriteIndex(const std::filesystem::path& db, const orvane::database::Collection& collection,
                std::uint64_t lines, const std::vector<PooledSolve>& pool)
{
    OutputFile out(db / std::filesystem::path(collection.indexPath).filename());
    std::string chunk;
    chunk.reserve(1 << 20);
    for (std::uint64_t line = 0; line < lines; ++line) {
        // The first lines name every solve of the pool once; later ones name them at random.
        const std::size_t solve =
            line < pool.size()
                ? static_cast<std::size_t>(line)
                : static_cast<std::size_t>((line * 0x9E3779B97F4A7C15ULL >> 20) % pool.size());
        const PooledSolve& target = pool[solve];
        chunk += orvane::tools::FormatIndexLine(target.dataFile, target.offset, target.blocks,
                                                Title(collection.id, line));
        if (chunk.size() >= (1 << 20) - 256) {
            out.Write(chunk);
            chunk.clear();
        }
    }
    out.Write(chunk);
    out.Commit();
}

constexpr std::string_view kUsage =
    "Usage: orvane-bigdb OUT_DIR N_PER_COLLECTION [POOL_SIZE]\n"
    "Writes a large generated database into OUT_DIR/db: N_PER_COLLECTION titles in each of the\n"
    "two indexes, naming POOL_SIZE solves (1400 when not given), the same bytes for the same\n"
    "arguments.\n";

// A wrong command line: one line that says why and points to the help, and the usage status.
int WrongUsage(const std::string& why)
{
    std::cerr << "orvane-bigdb: " << why << "; see 'orvane-bigdb --help'\n";
    return 64;
}
// The most solves a pool may hold: what 99 data files of 10 MB take, at about 8 KB a solve.
constexpr std::uint64_t kMostPooledSolves = 100000;

// A whole number from 0 to `most`, or nothing.
std::optional<std::uint64_t> Count(std::string_view text, std::uint64_t most)
{
    std::uint64_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (std::find_if(args.begin(), args.end(), [](std::string_view arg) {
            return arg == "--help" || arg == "-h";
        }) != args.end()) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() != 2 && args.size() != 3) {
        return WrongUsage("takes OUT_DIR and N_PER_COLLECTION, and POOL_SIZE if wanted");
    }
    const auto lines = Count(args[1], kTitleSpace);
    if (!lines) {
        return WrongUsage("N_PER_COLLECTION must be a number from 0 to " +
                          std::to_string(kTitleSpace));
    }
    const auto pooled = args.size() == 3 ? Count(args[2], kMostPooledSolves) : kMaxPoolSize;
    if (!pooled) {
        return WrongUsage("POOL_SIZE must be a number from 0 to " +
                          std::to_string(kMostPooledSolves));
    }
    try {
        const std::filesystem::path db = std::filesystem::path(args[0]) / "db";
        std::filesystem::create_directories(db);
        for (const auto& collection : orvane::database::kCollections) {
            const auto poolSize = static_cast<std::size_t>(std::min(*lines, *pooled));
            // An empty index still comes with its (empty) data file.
            const auto pool = WritePool(db, collection, poolSize);
            WriteIndex(db, collection, *lines, pool);
        }
    } catch (const std::exception& error) {
        std::cerr << "orvane-bigdb: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
