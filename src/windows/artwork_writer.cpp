// orvane-artwork: draws the program's logo and icon and writes their pixels as a C++ source that
// defines orvane::windows::artwork_pixels (artwork_pixels.h), built into the windows.
//
//   orvane-artwork OUT_FILE
#include "windows/artwork_drawing.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace
{

// One array of the picture's pixels, eight to a line.
void WritePixels(std::ostream& out, const char* name, const QImage& picture)
{
    out << "alignas(16) const std::uint32_t " << name << "[] = {";
    int written = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            char value[16];
            std::snprintf(value, sizeof value, "0x%08xU,", static_cast<unsigned>(row[x]));
            out << (written % 8 == 0 ? "\n    " : " ") << value;
            ++written;
        }
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs no screen: the offscreen platform serves wherever the build runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: orvane-artwork OUT_FILE\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ofstream out(path, std::ios::trunc);
    out << "// The program's logo and icon as drawn when it was built; written by orvane-artwork.\n"
           "#include \"windows/artwork_pixels.h\"\n\n"
           "namespace orvane::windows::artwork_pixels\n{\n\n";
    WritePixels(out, "kLogo", orvane::windows::DrawOrvaneLogo());
    out << '\n';
    WritePixels(out, "kIcon", orvane::windows::DrawOrvaneIconImage());
    out << "\n} // namespace orvane::windows::artwork_pixels\n";
    out.close();
    if (!out) {
        std::cerr << "orvane-artwork: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}
