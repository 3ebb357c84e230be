// The Windows-1252 conversion and the case folding against their plain versions: every byte
// decodes to the character the C library's converter gives, every text of the code page encodes
// back to its bytes, a character outside it to '?' (and EncodeAnsi says so), and each character
// folds as the code page's letter pairs, or Qt's folding of the character alone, say.
#include "catalogue/ansi_text.h"
#include "fuzz_database.h"
#include "plain_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using orvane::fuzz::Fail;
using namespace orvane::catalogue;

namespace
{

void CheckFolding(QStringView text, QStringView folded)
{
    if (folded.size() != text.size())
        Fail("FoldCase changed the length of a text");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int plain = orvane::fuzz::PlainFold(c);
        if (plain >= 0 && folded[i].unicode() != plain)
            Fail("FoldCase folded a character unlike the plain folding");
        if (FoldCaseChar(c) != folded[i].unicode())
            Fail("FoldCaseChar and FoldCase disagree");
        if (FoldCaseChar(folded[i].unicode()) != folded[i].unicode())
            Fail("a folded character folds again to another");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::array<char16_t, 256>& codePage = orvane::fuzz::PlainCodePage();

    // Bytes to text and back.
    const QString text = FromAnsi(bytes);
    if (text.size() != static_cast<qsizetype>(size))
        Fail("FromAnsi did not give one character a byte");
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (text[static_cast<qsizetype>(i)].unicode() != codePage[byte])
            Fail("FromAnsi decoded a byte unlike the converter");
        if (FoldedAnsiChars()[byte] != FoldCaseChar(codePage[byte]))
            Fail("FoldedAnsiChars is not the folding of the byte's character");
    }
    if (ToAnsi(text) != bytes)
        Fail("ToAnsi did not give back the bytes of a decoded text");
    std::vector<char> out(size + 1);
    if (!EncodeAnsi(text, out.data()) || std::string_view(out.data(), size) != bytes)
        Fail("EncodeAnsi did not give back the bytes of a decoded text");
    CheckFolding(text, FoldCase(text));

    // Any characters to bytes: those outside the code page become '?'.
    for (const bool picked : {false, true}) {
        const std::u16string units = orvane::fuzz::UnitsFrom(bytes, picked);
        const QStringView view(units.data(), static_cast<qsizetype>(units.size()));
        std::string expected;
        bool all = true;
        for (const char16_t c : units) {
            const int byte = orvane::fuzz::PlainByteOf(c);
            all = all && byte >= 0;
            expected.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
        }
        if (ToAnsi(view) != expected)
            Fail("ToAnsi encoded a character unlike the converter");
        std::vector<char> encoded(units.size() + 1);
        if (EncodeAnsi(view, encoded.data()) != all)
            Fail("EncodeAnsi misjudged whether a text is in the code page");
        if (all && std::string_view(encoded.data(), units.size()) != expected)
            Fail("EncodeAnsi encoded a character unlike the converter");
        CheckFolding(view, FoldCase(view));
    }
    return 0;
}
