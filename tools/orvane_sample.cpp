// orvane-sample: writes the invented sample database into OUTDIR/db (and its source folder into
// OUTDIR/source), the same on every run.
#include "sample_generator.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: orvane-sample OUTDIR\n"
                     "Writes the sample solve database into OUTDIR/db and its source folder "
                     "into OUTDIR/source.\n";
        return 64;
    }
    orvane::tools::Diagnostics diagnostics;
    const bool ok = orvane::tools::WriteSampleDatabase(argv[1], diagnostics);
    for (const auto& error : diagnostics.errors) {
        std::cerr << "orvane-sample: " << error << '\n';
    }
    return ok ? 0 : 1;
}
