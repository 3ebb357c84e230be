/*
 * Cuts the fields of one fixed-column index line into an IndexRecord, going through Columns so a
 * line too short for a column gives an empty or partial field.
 */
#include "index_record.h"

namespace orvane::database
{
namespace
{

std::string_view Columns(std::string_view line, std::size_t start, std::size_t width)
{
    // A start at or past the end gives an empty field, and substr clips a width that runs past the
    // end.
    if (start >= line.size()) {
        return {};
    }
    return line.substr(start, width);
}

} // namespace

std::int64_t ReadNumberField(std::string_view field)
{
    std::int64_t value = 0;
    for (char c : field) {
        if (c == ' ') {
            continue;
        }
        // A sign or other character ends the number, so "-5" reads 0 and " 12 3x" reads 123.
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view TitleField(std::string_view line)
{
    using namespace index_columns;
    return line.size() > kTitleStart ? line.substr(kTitleStart) : std::string_view{};
}

IndexRecord ReadIndexRecord(std::string_view line)
{
    using namespace index_columns;
    IndexRecord record;
    std::string_view name = Columns(line, kDataFileStart, kDataFileWidth);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    record.dataFile = name;
    record.offset = ReadNumberField(Columns(line, kOffsetStart, kOffsetWidth));
    record.blockCount = ReadNumberField(Columns(line, kBlockCountStart, kBlockCountWidth));
    record.title = TitleField(line);
    return record;
}

} // namespace orvane::database
