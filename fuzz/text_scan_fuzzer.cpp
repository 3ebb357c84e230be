// The solve text search's scan (TextPattern::Find, the first-and-last-byte vector search, and
// Count) against a plain fold-and-find: the text and the wanted text folded byte by byte through
// the program's folding table and searched with std::string_view::find, overlapping matches
// counted from one past each start. Both with letter case ignored and matched.
//
// Input: a byte for the length of the wanted text, a byte whose low bit asks to match case and
// whose next bit takes the wanted text from inside the text (with its case flipped) rather than
// from the front; the rest is the text.
#include "database/ansi_fold.h"
#include "database/text_scan.h"
#include "fuzz_database.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using orvane::database::kAnsiFold;
using orvane::database::TextPattern;
using orvane::fuzz::Fail;

namespace
{

std::string Folded(std::string_view text, bool matchCase)
{
    std::string folded(text);
    if (!matchCase) {
        for (char& c : folded) {
            c = static_cast<char>(kAnsiFold[static_cast<unsigned char>(c)]);
        }
    }
    return folded;
}

// A capital letter's small one and back, where the folding joins them.
char FlipCase(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    for (std::size_t other = 0; other < kAnsiFold.size(); ++other) {
        if (other != byte && kAnsiFold[other] == kAnsiFold[byte]) {
            return static_cast<char>(other);
        }
    }
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const bool matchCase = (data[1] & 1) != 0;
    const std::size_t length = size - 2;
    // The text in a buffer of its own exact size, so that a read past its end is caught.
    const std::unique_ptr<char[]> buffer(new char[length == 0 ? 1 : length]);
    std::copy(data + 2, data + size, buffer.get());
    const std::string_view text(buffer.get(), length);

    std::string wanted(text.substr(0, std::min<std::size_t>(data[0] % 40, length)));
    if ((data[1] & 2) != 0 && !text.empty()) {
        const std::size_t at = data[0] % length;
        wanted = std::string(text.substr(at, data[0] % 7 + 1));
        for (char& c : wanted) {
            c = FlipCase(c);
        }
    }

    const TextPattern pattern(wanted, matchCase);
    const std::string foldedText = Folded(text, matchCase);
    const std::string foldedWanted = Folded(wanted, matchCase);
    std::size_t plainCount = 0;
    std::size_t plain = wanted.empty() ? std::string_view::npos : foldedText.find(foldedWanted);
    for (const std::size_t from : {std::size_t{0}, data[0] % (length + 1), length}) {
        const std::size_t expected =
            wanted.empty() ? std::string_view::npos : foldedText.find(foldedWanted, from);
        if (pattern.Find(text, from) != expected) {
            Fail("TextPattern::Find disagrees with the plain fold-and-find");
        }
        if (pattern.FindPlain(text, from) != expected) {
            Fail("TextPattern::FindPlain disagrees with the plain fold-and-find");
        }
    }
    for (; plain != std::string_view::npos; plain = foldedText.find(foldedWanted, plain + 1)) {
        ++plainCount;
    }
    if (pattern.Count(text) != plainCount) {
        Fail("TextPattern::Count disagrees with counting the plain matches");
    }
    return 0;
}
