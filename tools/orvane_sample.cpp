// orvane-sample: writes the invented sample database into OUTDIR/db (and its source folder into
// OUTDIR/source), the same on every run.
#include "sample_generator.h"

#include <algorithm>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    if (std::any_of(argv + 1, argv + argc,
                    [](std::string_view arg) { return arg == "--help" || arg == "-h"; })) {
        std::cout << "Usage: orvane-sample OUTDIR\n"
                     "Writes the sample solve database into OUTDIR/db and its source folder "
                     "into OUTDIR/source.\n";
        return 0;
    }
    if (argc != 2) {
        std::cerr << "orvane-sample: takes one folder, OUTDIR; see 'orvane-sample --help'\n";
        return 64;
    }
    orvane::tools::Diagnostics diagnostics;
    const bool ok = orvane::tools::WriteSampleDatabase(argv[1], diagnostics);
    for (const auto& error : diagnostics.errors) {
        std::cerr << "orvane-sample: " << error << '\n';
    }
    return ok ? 0 : 1;
}
