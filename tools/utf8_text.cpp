/*
 * Converts between the Windows-1252 bytes the database holds and the UTF-8 used at the tool's
 * edges, and quotes text for messages. The way to UTF-8 maps each high byte through the code page
 * table and copies ASCII runs whole. The way back decodes strict UTF-8 one character at a time
 * with DecodeOne, looks up each character's byte, and stops at the first character refused,
 * recording its byte offset. SourceFromUtf8 and SourceToUtf8 apply these in place to every title
 * and text of a SourceDatabase. QuotedUtf8 shows decodable printable characters as they stand and
 * escapes everything else byte by byte through Quoted.
 */
#include "utf8_text.h"

#include "database/windows_1252.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orvane::tools
{
namespace
{

// Encodes one code point in one to three bytes; for example U+20AC is at least 0x800, so it gives
// 0xE2, 0x82, 0xAC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The code page's characters all lie in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// At least four hex digits, upper case, as in U+2603.
std::string CodePointName(char32_t c)
{
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(c));
    return name.data();
}

// Two lower-case hex digits, as in 0xff.
std::string ByteName(unsigned char byte)
{
    std::array<char, 8> name{};
    std::snprintf(name.data(), name.size(), "0x%02x", static_cast<unsigned>(byte));
    return name.data();
}

// Decodes the UTF-8 sequence at `at` by the strict rules: no overlong form, no surrogate,
// nothing past U+10FFFF. Advances `at` past it; nothing for a byte that does not start one.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& at)
{
    // Precondition: `at` is below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would pass
    // U+10FFFF, so they fail here, as do continuation bytes 0x80 to 0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text fails instead of reading past it.
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800, and is refused.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    // `at` moves only on success, so a caller's saved start still points at the failing byte.
    at += length;
    return c;
}

} // namespace

void AppendWindows1252AsUtf8(std::string& utf8, std::string_view bytes)
{
    // Runs of ASCII, the bulk of any title or solve, are the same bytes in UTF-8 and go over
    // whole; the rest go character by character through the code page.
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Finds the first byte at or above 0x80, or the end.
        const auto ascii =
            std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                         [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
        const auto end = static_cast<std::size_t>(ascii - bytes.begin());
        utf8.append(bytes.substr(at, end - at));
        if (end == bytes.size()) {
            break;
        }
        AppendUtf8(utf8, database::kWindows1252Chars[static_cast<unsigned char>(bytes[end])]);
        at = end + 1;
    }
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string utf8;
    // Only a guess at the growth from high bytes, which take two or three UTF-8 bytes each.
    utf8.reserve(bytes.size() + bytes.size() / 8);
    AppendWindows1252AsUtf8(utf8, bytes);
    return utf8;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8, Utf8Refusal& refusal)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const auto c = DecodeOne(utf8, at);
        if (!c) {
            // The offset is where the failing sequence starts, not where decoding gave up inside
            // it.
            refusal = {start, "the byte " + ByteName(static_cast<unsigned char>(utf8[start])) +
                                  ", which is not UTF-8"};
            return std::nullopt;
        }
        const auto byte = database::Windows1252ByteOf(*c);
        if (!byte) {
            refusal = {start, CodePointName(*c) + ", which has no Windows-1252 byte", true};
            return std::nullopt;
        }
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string TypedTextRefused(std::string_view noun, std::string_view typed,
                             const Utf8Refusal& refusal)
{
    std::string message =
        "the " + std::string(noun) + " " + QuotedUtf8(typed) + " holds " + refusal.what;
    // Such a character has no byte at all, so --bytes cannot help.
    if (refusal.outsideCodePage) {
        return message + ", so no solve can have it";
    }
    return message + " (--bytes takes a " + std::string(noun) + " as Windows-1252 bytes)";
}

std::size_t LineOf(std::string_view text, std::size_t offset)
{
    const auto before = text.substr(0, std::min(offset, text.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

bool SourceFromUtf8(SourceDatabase& source, const std::filesystem::path& dir,
                    Diagnostics& diagnostics)
{
    // Only errors added by this call decide the result; every solve is still tried after a
    // failure, so all refusals are reported together.
    const std::size_t errorsBefore = diagnostics.errors.size();
    for (const auto id : {database::CollectionId::AtoK, database::CollectionId::LtoZ}) {
        const std::filesystem::path folder = dir / CollectionFolderName(id);
        std::size_t position = 0;
        for (SourceSolve& solve : source.Solves(id)) {
            ++position;
            Utf8Refusal refusal;
            if (auto title = Utf8ToWindows1252(solve.title, refusal)) {
                solve.title = std::move(*title);
            } else {
                // Each title is one manifest line in index order, so its position is its line
                // number.
                diagnostics.errors.push_back(QuotedPath(folder / kManifestName) + " line " +
                                             std::to_string(position) + ": the title " +
                                             QuotedUtf8(solve.title) + " holds " + refusal.what);
            }
            if (auto text = Utf8ToWindows1252(solve.text, refusal)) {
                solve.text = std::move(*text);
            } else {
                // A failed conversion leaves solve.text as UTF-8, so LineOf reads the same text
                // the offset refers to.
                diagnostics.errors.push_back(QuotedPath(folder / TextFileName(position)) +
                                             " line " +
                                             std::to_string(LineOf(solve.text, refusal.offset)) +
                                             ": the text holds " + refusal.what);
            }
        }
    }
    return diagnostics.errors.size() == errorsBefore;
}

void SourceToUtf8(SourceDatabase& source)
{
    // Converts both collections in place; unlike the way back, nothing here can be refused.
    for (auto& solves : source.collections) {
        for (SourceSolve& solve : solves) {
            solve.title = Windows1252ToUtf8(solve.title);
            solve.text = Windows1252ToUtf8(solve.text);
        }
    }
}

std::string QuotedUtf8(std::string_view utf8)
{
    std::string quoted = "\"";
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t next = at;
        const std::optional<char32_t> c = DecodeOne(utf8, next);
        // A character to show as it is: printable ASCII but the quote and the backslash, or a
        // whole UTF-8 sequence past the control characters.
        const bool shown =
            c && ((*c >= 0x20 && *c < 0x7F && *c != '"' && *c != '\\') || *c >= 0xA0);
        if (shown) {
            quoted.append(utf8.substr(at, next - at));
            at = next;
        } else {
            // Escapes this one byte through Quoted and keeps it without the first and last
            // characters, the quote marks Quoted puts around it.
            const std::string escaped = Quoted(utf8.substr(at, 1));
            quoted.append(escaped, 1, escaped.size() - 2);
            ++at;
        }
    }
    return quoted + "\"";
}

std::string QuotedAsTyped(std::string_view text, bool asBytes)
{
    return asBytes ? Quoted(text) : QuotedUtf8(text);
}

std::string QuotedFromDatabase(std::string_view bytes, bool asBytes)
{
    // Database bytes go to UTF-8 first, so the message shows characters as the user would type
    // them.
    return asBytes ? Quoted(bytes) : QuotedUtf8(Windows1252ToUtf8(bytes));
}

std::string QuotedPath(const std::filesystem::path& path)
{
    return QuotedUtf8(path.string());
}

} // namespace orvane::tools
