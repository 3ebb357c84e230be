#pragma once

#include <array>
#include <cstddef>

namespace orvane::database
{

// Letter case folding of Windows-1252 bytes: each capital letter becomes the byte of its small
// letter (A to Z, the accented capitals 0xC0 to 0xDE but the multiplication sign, and the four
// capitals among bytes 0x80 to 0x9F: Š Œ Ž Ÿ); every other byte stays. The micro sign, whose
// small letter is outside the code page, and ß, which has no capital in it, stay themselves. The
// sorted order (the catalogue's ByteSortKeys) and the search of every solve's text (text_scan.h)
// fold through this table. The title search and the find dialog fold characters, not bytes: each
// byte's character through the toolkit's case folding (the catalogue's FoldCaseChar), which
// agrees with this table on every byte but the micro sign, which it folds to the Greek small mu,
// outside the code page. A test holds the two against each other for all 256 bytes.
inline constexpr std::array<unsigned char, 256> kAnsiFold = [] {
    std::array<unsigned char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = static_cast<unsigned char>(byte);
    }
    for (std::size_t byte = 'A'; byte <= 'Z'; ++byte) {
        table[byte] = static_cast<unsigned char>(byte + 0x20);
    }
    for (std::size_t byte = 0xC0; byte <= 0xDE; ++byte) {
        if (byte != 0xD7) {
            table[byte] = static_cast<unsigned char>(byte + 0x20);
        }
    }
    table[0x8A] = 0x9A; // Š
    table[0x8C] = 0x9C; // Œ
    table[0x8E] = 0x9E; // Ž
    table[0x9F] = 0xFF; // Ÿ
    return table;
}();

} // namespace orvane::database
