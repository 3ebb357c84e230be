// Reads an index record from a line of any bytes: the fields are cut by their columns, whatever the
// line holds, and the numbers stay within their columns' reach.
#include "database/index_record.h"
#include "fuzz_database.h"

#include <cstddef>
#include <cstdint>

using orvane::fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvane::database;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const IndexRecord record = ReadIndexRecord(line);

    std::string_view name = line.substr(0, 11);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    if (record.dataFile != name) {
        Fail("data file name is not columns 1 to 11 without trailing blanks");
    }
    if (record.offset < 0 || record.offset > 9'999'999) {
        Fail("offset beyond what seven columns hold");
    }
    if (record.blockCount < 0 || record.blockCount > 99) {
        Fail("block count beyond what two columns hold");
    }
    const std::string_view title = line.size() > 34 ? line.substr(34) : std::string_view{};
    if (record.title != title || TitleField(line) != title) {
        Fail("title is not column 35 to the end");
    }
    return 0;
}
