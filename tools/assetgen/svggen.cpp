// assetgen_svg: writes the SVG source of one procedurally drawn image (dials, compass cards and
// roses, chart symbols, runways, world map); rsvg-convert then rasterises it at every density.
//
//   assetgen_svg NAME OUT.svg
//
// The file is rewritten only when its text changes, so that unchanged images are not rasterised
// again after the generator itself was rebuilt.
#include "svggen.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    svggen::Registry drawings;
    svggen::registerInstruments(drawings);
    svggen::registerWorld(drawings);
    if (argc != 3 || !drawings.count(argv[1])) {
        std::fprintf(stderr, "usage: assetgen_svg NAME OUT.svg\nNAME is one of:");
        for (auto& [name, draw] : drawings) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::string text = drawings[argv[1]]();
    {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return 0;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "assetgen_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
