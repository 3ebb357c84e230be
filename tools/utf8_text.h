#pragma once

#include "source_layout.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::tools
{

// orvane-db speaks UTF-8 at its edges (titles on its command line, titles and texts it prints,
// the source folder that pack reads and unpack writes) while the database holds Windows-1252
// bytes. The conversion goes through the program's own code page table, byte for character, so
// every byte, the five the code page leaves unassigned included (U+0081, U+008D, U+008F, U+0090,
// U+009D), comes back unchanged from its UTF-8.

// Windows-1252 bytes as UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
// The same, appended to `utf8`.
void AppendWindows1252AsUtf8(std::string& utf8, std::string_view bytes);

// Why a UTF-8 text has no Windows-1252 bytes: where the first character that cannot be taken
// starts (a byte offset), and what it is ("U+2603", or a byte that is not UTF-8).
struct Utf8Refusal {
    std::size_t offset = 0;
    std::string what;
    // The character is UTF-8 but has no Windows-1252 byte, so the database cannot hold it at all;
    // false for bytes that are not UTF-8.
    bool outsideCodePage = false;
};

// UTF-8 text as Windows-1252 bytes; nothing, with `refusal` filled in, when the text is not
// UTF-8 or holds a character that has no Windows-1252 byte.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, Utf8Refusal& refusal);

// Why a title or a text typed on the command line (`noun`: "title", "text") is refused, for a
// message: the text quoted, the character refused, and that no solve can have it (a character
// outside the code page) or that --bytes takes Windows-1252 bytes (bytes that are not UTF-8).
std::string TypedTextRefused(std::string_view noun, std::string_view typed,
                             const Utf8Refusal& refusal);

// Messages name what the user typed, and the titles of the database, as the user types them:
// in UTF-8, so that a terminal shows "Crème" and not its bytes.

// A UTF-8 text in double quotes for a message: its characters as they stand, the quote, the
// backslash, control characters and bytes that are not UTF-8 escaped as Quoted escapes them.
std::string QuotedUtf8(std::string_view utf8);
// A title or text as the user gives it, quoted for a message: in UTF-8 (QuotedUtf8), or with
// --bytes (`asBytes`) by its bytes, escaped (Quoted).
std::string QuotedAsTyped(std::string_view text, bool asBytes);
// A title or text of the database (Windows-1252), quoted for a message as the user would type it:
// converted to UTF-8, or with --bytes (`asBytes`) by its bytes, escaped.
std::string QuotedFromDatabase(std::string_view bytes, bool asBytes);
// A path, quoted for a message: its name in UTF-8 as the user typed it.
std::string QuotedPath(const std::filesystem::path& path);

// The line (from 1) of a text at which the byte `offset` stands.
std::size_t LineOf(std::string_view text, std::size_t offset);

// Converts the titles and texts of a source folder read from `dir` from UTF-8. Each character
// refused is an error naming the file and its line (and the title, for titles.txt).
bool SourceFromUtf8(SourceDatabase& source, const std::filesystem::path& dir,
                    Diagnostics& diagnostics);

// Converts the titles and texts of a source folder to UTF-8.
void SourceToUtf8(SourceDatabase& source);

} // namespace orvane::tools
