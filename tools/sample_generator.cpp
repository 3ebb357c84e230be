/*
 * Builds an invented sample solve database that comes out the same on every run, then writes it to
 * disk. SampleRandom is seeded with one fixed value, and every title, length and walkthrough is
 * drawn from it in a fixed order, so changing the number or order of draws changes the whole
 * sample. GenerateSample fills the two collections with fixed titles and then with random unique
 * titles, and gives each title a walkthrough. WriteSampleDatabase writes the sample as a source
 * folder, reads that folder back, and packs what it read into the database.
 */
#include "sample_generator.h"

#include "database/descrambler.h"
#include "database_packer.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace orvane::tools
{
namespace
{

using database::CollectionId;
using database::kBlockSize;
using Words = std::vector<std::string_view>;

// A fixed seed, so that every run draws the same sequence and writes the same sample.
constexpr std::uint64_t kSeed = 0x0A5E97'1997'0124ULL;

// Title words.
const Words kAdjectives{
    "Amber",     "Ashen",      "Azure",    "Bitter", "Brass",   "Broken",   "Crimson",  "Crystal",
    "Copper",    "Distant",    "Drowned",  "Dusky",  "Emerald", "Endless",  "Fallen",   "Frozen",
    "Forgotten", "Gilded",     "Glass",    "Golden", "Hidden",  "Hollow",   "Howling",  "Iron",
    "Ivory",     "Jade",       "Jagged",   "Keen",   "Kindled", "Lost",     "Lunar",    "Molten",
    "Misty",     "Nameless",   "Obsidian", "Pale",   "Phantom", "Quiet",    "Restless", "Rusted",
    "Scarlet",   "Silent",     "Silver",   "Sunken", "Thorned", "Twilight", "Umber",    "Velvet",
    "Wandering", "Whispering", "Wild",     "Yellow", "Zealous"};
const Words kNouns{"Anvil",   "Archive",   "Beacon",  "Bell",   "Citadel",  "Compass",  "Crown",
                   "Dagger",  "Dynamo",    "Engine",  "Echo",   "Falcon",   "Fortress", "Gate",
                   "Garden",  "Harbor",    "Helm",    "Idol",   "Isle",     "Jewel",    "Key",
                   "Keep",    "Labyrinth", "Lantern", "Mirror", "Monolith", "Nebula",   "Oracle",
                   "Orchard", "Pendulum",  "Prism",   "Quarry", "Relic",    "Rune",     "Sceptre",
                   "Spire",   "Temple",    "Tower",   "Urn",    "Vault",    "Voyage",   "Warden",
                   "Whistle", "Zephyr"};
const Words kGroups{"Drifters",  "Raiders",   "Wanderers", "Knights",  "Pilots",
                    "Smugglers", "Outcasts",  "Guardians", "Runners",  "Tinkers",
                    "Rangers",   "Sentinels", "Heralds",   "Voyagers", "Nomads"};
const Words kPlaces{"Arrowmere",    "Brackenfold", "Caldervast",  "Dunmarrow",   "Elderwick",
                    "Fenhollow",    "Glimmerdeep", "Hathercombe", "Ironvale",    "Juniper Hold",
                    "Kestermoor",   "Lowmarsh",    "Mirecross",   "Nettlebrook", "Oakhaven",
                    "Pellucid Bay", "Quillfen",    "Ravenholt",   "Saltmere",    "Thistlegard",
                    "Umbervale",    "Vexmoor",     "Windhollow",  "Yarrowdale",  "Zandrel"};
const Words kNames{"Agatha",    "Barnaby", "Cordelia", "Desmond",  "Elowen",     "Fitzroy",
                   "Gwendolyn", "Horatio", "Isolde",   "Jasper",   "Kit",        "Lucan",
                   "Marisol",   "Nestor",  "Ophelia",  "Percival", "Quentin",    "Rosalind",
                   "Silas",     "Tamsin",  "Ulric",    "Vesper",   "Wilhelmina", "Xander",
                   "Yvette",    "Zebedee"};
const Words kSuffixes{" II",
                      " III",
                      " 2",
                      ": The Lost Chapters",
                      ": Director's Cut",
                      " Deluxe",
                      " Gold Edition",
                      ": Special Edition",
                      ": Part One"};

// Walkthrough words.
const Words kDirections{"north", "south", "east", "west", "up", "down"};
const Words kItems{"rope",         "oil lamp",    "brass key",    "silver coin",  "torn map",
                   "lever handle", "crowbar",     "jar of honey", "grey feather", "tin whistle",
                   "hourglass",    "wax seal",    "fishing net",  "lens",         "iron ring",
                   "music box",    "candle stub", "bone flute",   "signet ring",  "star chart"};
const Words kObjects{"door",  "chest",      "statue",   "well",    "bookcase",   "gate",
                     "altar", "drawbridge", "fountain", "cart",    "organ",      "mirror",
                     "loom",  "sundial",    "furnace",  "cabinet", "portcullis", "telescope"};
const Words kRooms{"library",    "cellar",     "courtyard",   "lighthouse",  "forge",
                   "mill",       "crypt",      "market",      "observatory", "ferry dock",
                   "greenhouse", "bell tower", "throne room", "kitchen",     "attic"};
const Words kPeople{"the innkeeper",   "the old hermit",    "the ferryman",
                    "the clockmaker",  "the guard captain", "the fortune teller",
                    "the lamplighter", "the stable boy",    "the librarian",
                    "the cook"};
const Words kIntros{
    "This solve takes you through the whole game, from the first screen to the end.",
    "Follow the steps in order; most puzzles can only be solved one way.",
    "Read only as far as you need to if you would rather solve the rest yourself.",
    "The game can be finished without losing a single point by following these steps.",
    "Some scenes change from game to game; where they do, both ways are described."};

// The titles with Windows-1252 letters, by collection.
const std::vector<std::string> kAccentedAtoK{"Caf\xE9 \xCBngland Mysteries",
                                             "Ch\xE2teau Fant\xF4me", "Bj\xF6rn's Frozen Saga",
                                             "Hex Wars: D\xE9j\xE0 Vu"};
const std::vector<std::string> kAccentedLtoZ{"L\xE9gende du Marais", "Se\xF1or P\xE1jaro's Garden",
                                             "Na\xEF"
                                             "ve Zeppelin Society",
                                             "Rocket Rangers\x99"};
// Two titles that differ only in letter case, both in collection 1.
const std::vector<std::string> kCasePair{"Kingdom of Kestermoor", "Kingdom Of Kestermoor"};

// Changing a word list changes which words are drawn, and through the titles and lengths drawn
// after them, the rest of the sample.
std::string_view Pick(const Words& words, SampleRandom& random)
{
    return words[random.Below(words.size())];
}

std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

// The adjective, noun and place are drawn before the pattern is chosen, so every title uses those
// three draws whether or not its pattern needs them. Patterns 1, 4 and 10 each draw one word more.
// Below(16) picks among 16 patterns, and the default case takes value 15.
std::string RandomTitle(SampleRandom& random)
{
    const auto adjective = Pick(kAdjectives, random);
    const auto noun = Pick(kNouns, random);
    const auto place = Pick(kPlaces, random);
    std::string title;
    switch (random.Below(16)) {
    case 0:
        title = Join({adjective, " ", noun});
        break;
    case 1:
        title = Join({noun, " ", Pick(kGroups, random)});
        break;
    case 2:
        title = Join({"Quest for the ", adjective, " ", noun});
        break;
    case 3:
        title = Join({"The ", adjective, " ", noun});
        break;
    case 4:
        title = Join({Pick(kNames, random), "'s ", adjective, " ", noun});
        break;
    case 5:
        title = Join({noun, " of ", place});
        break;
    case 6:
        title = Join({"Return to ", place});
        break;
    case 7:
        title = Join({"Legend of the ", adjective, " ", noun});
        break;
    case 8:
        title = Join({"Escape from ", place});
        break;
    case 9:
        title = Join({"Kingdom of ", place});
        break;
    case 10:
        title = Join({adjective, " ", Pick(kGroups, random), " of ", place});
        break;
    case 11:
        title = Join({"Curse of the ", adjective, " ", noun});
        break;
    case 12:
        title = Join({"Into the ", adjective, " ", noun});
        break;
    case 13:
        title = Join({"Beyond ", place});
        break;
    case 14:
        title = Join({"Heroes of ", place});
        break;
    default:
        title = Join({"Mystery of the ", adjective, " ", noun});
        break;
    }
    // A suffix is added only when Below(3) gives 0, and that costs one more draw.
    if (random.Below(3) == 0) {
        title += Pick(kSuffixes, random);
    }
    return title;
}

// Only ASCII A to Z are changed, and Windows-1252 bytes stay as they are. This makes "Kingdom of
// Kestermoor" and "Kingdom Of Kestermoor" one key, both in the taken set and in the sort order.
std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// The bucket is decided by the first byte alone. A title whose first byte is outside ASCII 'A' to
// 'K', such as a lowercase or accented letter, goes to L to Z.
bool InAtoK(std::string_view title)
{
    return !title.empty() && title.front() >= 'A' && title.front() <= 'K';
}

// Six words are drawn before the pattern is chosen, so a sentence costs seven draws; the points
// sentence costs one more.
std::string Sentence(SampleRandom& random)
{
    const auto item = Pick(kItems, random);
    const auto other = Pick(kItems, random);
    const auto object = Pick(kObjects, random);
    const auto room = Pick(kRooms, random);
    const auto person = Pick(kPeople, random);
    const auto direction = Pick(kDirections, random);
    switch (random.Below(13)) {
    case 0:
        return Join({"Go ", direction, " to the ", room, "."});
    case 1:
        return Join({"Pick up the ", item, " next to the ", object, "."});
    case 2:
        return Join({"Use the ", item, " on the ", object, "."});
    case 3:
        return Join({"Talk to ", person, " until the ", item, " is mentioned."});
    case 4:
        return Join({"Give the ", item, " to ", person, " to receive the ", other, "."});
    case 5:
        return Join({"Open the ", object, " and take the ", item, "."});
    case 6:
        return Join({"Save your game before you enter the ", room, "!"});
    case 7:
        return Join({"Push the ", object, " ", direction, " to uncover a hidden passage."});
    case 8:
        return Join(
            {"Wait until ", person, " leaves the ", room, ", then search the ", object, "."});
    case 9:
        return Join({"Combine the ", item, " with the ", other, " in your inventory."});
    case 10:
        return Join({"If the ", object, " will not move, come back once you have the ", item, "."});
    case 11:
        return Join({"You score ", std::to_string(random.Between(1, 25)),
                     " points for solving the ", object, " puzzle."});
    default:
        return Join({"Hint: the ", item, " is hidden behind the ", object, "."});
    }
}

// Sentences wrapped at 72 columns; a wrap never leaves a blank at the start of a line.
std::string Paragraph(SampleRandom& random)
{
    // Example: with a 70-character line, a 2-letter word needs 70 + 1 + 2 = 73 > 72 columns, so
    // the line is ended with CRLF and the word starts the next one. Sentences run on within the
    // same line.
    constexpr std::size_t kWidth = 72;
    std::string paragraph;
    std::string line;
    const std::size_t sentences = random.Between(2, 7);
    for (std::size_t i = 0; i < sentences; ++i) {
        const std::string sentence = Sentence(random);
        std::size_t at = 0;
        while (at < sentence.size()) {
            const std::size_t space = sentence.find(' ', at);
            // When no space is left, space - at reaches past the end, so substr takes the rest of
            // the sentence as the last word.
            const std::string word = sentence.substr(at, space - at);
            at = space == std::string::npos ? sentence.size() : space + 1;
            if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
                paragraph += line + "\r\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
    }
    return paragraph + line + "\r\n";
}

// Like Lowered, only ASCII letters change; here they are used for the PART headings.
std::string Uppercased(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// How long a solve is: mostly a few blocks, some longer, a few close to the limit.
std::size_t RandomLength(SampleRandom& random)
{
    // Of the 100 values, 0 to 59 give short solves, 60 to 91 give medium ones, and 92 to 99 give
    // solves of up to 97 blocks.
    const std::size_t kind = random.Below(100);
    if (kind < 60) {
        return random.Between(150, 4096);
    }
    if (kind < 92) {
        return random.Between(4096, 30000);
    }
    return random.Between(30000, 97 * kBlockSize);
}

void ShuffleInPlace(std::vector<SourceSolve>& solves, SampleRandom& random)
{
    // A Fisher-Yates shuffle that walks from the back. Each position swaps with one drawn from
    // those not yet fixed, so it uses exactly size - 1 draws.
    for (std::size_t i = solves.size(); i > 1; --i) {
        std::swap(solves[i - 1], solves[random.Below(i)]);
    }
}

} // namespace

const std::vector<std::string>& SampleSharedTitles()
{
    // A static list, so every caller gets the same object. GenerateSample puts these titles at the
    // end of both collections.
    static const std::vector<std::string> titles{"Arrowmere Chronicles", "Falcon Run",
                                                 "Brass Compass Mystery"};
    return titles;
}

std::uint64_t SampleRandom::Next()
{
    // Each call moves the state by a fixed step and mixes the result with shifts, xors and
    // multiplications. The output depends only on the seed and on how many calls were made before.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::string SampleWalkthrough(const std::string& title, std::size_t length, SampleRandom& random)
{
    // The text is the title, a rule of '=' as long as the title, and the body, with CRLF line ends
    // throughout.
    const std::string heading = title + "\r\n";
    std::string rule(title.size(), '=');
    std::string body = "\r\n" + std::string(Pick(kIntros, random)) + "\r\n";
    // Parts are added while the heading, the rule and its CRLF plus the body stay under the
    // length. The body therefore ends at or past the length and is cut back below.
    for (std::size_t part = 1; heading.size() + rule.size() + 2 + body.size() < length; ++part) {
        body += "\r\nPART " + std::to_string(part) + ": " + Uppercased(Pick(kRooms, random)) +
                "\r\n\r\n";
        for (std::size_t n = random.Between(2, 5); n > 0; --n) {
            body += Paragraph(random) + "\r\n";
        }
    }
    body += "\r\nTHE END\r\n";

    // Cut after the last whole line that fits, keeping the opening lines.
    const std::size_t opening = heading.size() + rule.size() + 2;
    const std::size_t room = length > opening ? length - opening : 0;
    // Searching back from room - 2 finds a CRLF that ends at or before room. Example: length 500
    // and a 10-character title give opening 12 + 10 + 2 = 24 and room 476, so the text is cut to
    // at most 500 bytes.
    const std::size_t lineEnd = room >= 2 ? body.rfind("\r\n", room - 2) : std::string::npos;
    // A lineEnd of 0 is the body's leading CRLF. In that case, and when no CRLF fits at all, the
    // body is just one empty line.
    if (lineEnd != std::string::npos && lineEnd > 0) {
        body.resize(lineEnd + 2);
    } else {
        body = "\r\n";
    }

    // The program drops blanks at the start of the last block: lengthen the rule under the
    // title until a blank no longer stands there.
    for (;;) {
        std::string text = heading + rule;
        text.append("\r\n").append(body);
        // This is the offset where the block holding the last byte starts. Example: with block
        // size B, a text of 2B + 5 bytes gives 2B. Each extra '=' shifts the body by one byte,
        // which can make the text longer than the length asked for.
        const std::size_t lastBlock = (text.size() - 1) / kBlockSize * kBlockSize;
        if (text[lastBlock] != ' ') {
            return text;
        }
        rule += '=';
    }
}

SourceDatabase GenerateSample()
{
    SampleRandom random(kSeed);
    const auto& shared = SampleSharedTitles();

    // Seeded with the lowered fixed titles, so that no random title repeats one of them in any
    // letter case.
    std::set<std::string> taken;
    for (const auto* fixed : {&kAccentedAtoK, &kAccentedLtoZ, &kCasePair, &shared}) {
        for (const std::string& title : *fixed) {
            taken.insert(Lowered(title));
        }
    }
    std::vector<std::string> atoK = kAccentedAtoK;
    atoK.insert(atoK.end(), kCasePair.begin(), kCasePair.end());
    atoK.insert(atoK.end(), shared.begin(), shared.end());
    std::vector<std::string> ltoZ = kAccentedLtoZ;
    // kSampleLtoZCount includes the shared titles, which are added to L to Z only after its sort.
    const std::size_t ownLtoZ = kSampleLtoZCount - shared.size();
    // A drawn title is dropped if its bucket is full or its key is taken, but its draws are still
    // spent.
    while (atoK.size() < kSampleAtoKCount || ltoZ.size() < ownLtoZ) {
        std::string title = RandomTitle(random);
        auto& bucket = InAtoK(title) ? atoK : ltoZ;
        const std::size_t wanted = InAtoK(title) ? kSampleAtoKCount : ownLtoZ;
        if (bucket.size() < wanted && taken.insert(Lowered(title)).second) {
            bucket.push_back(std::move(title));
        }
    }

    SourceDatabase sample;
    auto& solvesAtoK = sample.Solves(CollectionId::AtoK);
    auto& solvesLtoZ = sample.Solves(CollectionId::LtoZ);
    for (const std::string& title : atoK) {
        // Each title draws its length and then its walkthrough, in list order, which keeps the
        // draw sequence fixed.
        solvesAtoK.push_back({title, SampleWalkthrough(title, RandomLength(random), random)});
    }
    // L to Z is sorted by lowered key, and the shared titles are appended after the sort.
    std::sort(ltoZ.begin(), ltoZ.end(),
              [](const std::string& a, const std::string& b) { return Lowered(a) < Lowered(b); });
    ltoZ.insert(ltoZ.end(), shared.begin(), shared.end());
    for (const std::string& title : ltoZ) {
        solvesLtoZ.push_back({title, SampleWalkthrough(title, RandomLength(random), random)});
    }
    // One solve in each collection takes the full 99 blocks.
    constexpr std::size_t kFullLength = 99 * kBlockSize - 40;
    for (auto* solves : {&solvesAtoK, &solvesLtoZ}) {
        // In both lists the shared titles are last, since A to K is shuffled only afterwards, so
        // the full-length solve is never a shared title.
        SourceSolve& full = (*solves)[random.Below(solves->size() - shared.size())];
        full.text = SampleWalkthrough(full.title, kFullLength, random);
    }
    // Only A to K is shuffled; L to Z stays in its sorted order with the shared titles at the end.
    ShuffleInPlace(solvesAtoK, random);
    return sample;
}

bool WriteSampleDatabase(const std::filesystem::path& outDir, Diagnostics& diagnostics)
{
    const std::filesystem::path sourceDir = outDir / "source";
    SourceDatabase written;
    // The pack works from the source folder as it reads back from disk, not from the generated
    // data in memory.
    if (!WriteSourceLayout(GenerateSample(), sourceDir, true, diagnostics) ||
        !ReadSourceLayout(sourceDir, written, diagnostics)) {
        return false;
    }
    // Packing diagnostics are collected separately, so that its warnings can be counted. They are
    // reported as errors, and any warning makes the result false.
    Diagnostics packing;
    const bool packed = PackDatabase(written, outDir, packing);
    diagnostics.errors.insert(diagnostics.errors.end(), packing.errors.begin(),
                              packing.errors.end());
    diagnostics.errors.insert(diagnostics.errors.end(), packing.warnings.begin(),
                              packing.warnings.end());
    return packed && packing.warnings.empty();
}

} // namespace orvane::tools
