// Cockpit drawings: the compass card, the VOR compass rose, the menu's decorative rose, the vertical
// speed dial, the course deviation dots and the NDB chart symbol.
#include <string>

#include "svggen.h"

namespace svggen {
namespace {

const char* kFont = "font-family=\"DejaVu Sans\" font-weight=\"bold\"";

// Heading card of the heading indicator and the navigation display, 226 x 226. North is up when the
// card is not turned; the instrument turns it by -heading so the heading stands under the top index.
// 5-degree ticks, longer 10-degree ticks, numbers every 30 degrees and the letters N, E, S, W, all
// reading upright at the top of the card.
std::string compassCard() {
    const double c = 113, r = 113;
    Svg s(226, 226);
    s << "<defs><radialGradient id=\"face\" cx=\"50%\" cy=\"45%\" r=\"55%\">"
         "<stop offset=\"0\" stop-color=\"#2b2d31\"/><stop offset=\"0.8\" stop-color=\"#17181b\"/>"
         "<stop offset=\"1\" stop-color=\"#0c0c0e\"/></radialGradient></defs>\n";
    s << "<circle cx=\"113\" cy=\"113\" r=\"" + num(r - 0.5) +
             "\" fill=\"url(#face)\" stroke=\"#45474d\" stroke-width=\"1\"/>\n";
    s << "<g stroke=\"#f2f2ee\" stroke-linecap=\"butt\">\n";
    for (int d = 0; d < 360; d += 5) {
        bool major = d % 10 == 0;
        double r0 = r - 2, r1 = major ? r - 15 : r - 9;
        s << "<line x1=\"" + num(px(c, r0, d)) + "\" y1=\"" + num(py(c, r0, d)) + "\" x2=\"" +
                 num(px(c, r1, d)) + "\" y2=\"" + num(py(c, r1, d)) + "\" stroke-width=\"" +
                 (major ? "2.4" : "1.5") + "\"/>\n";
    }
    s << "</g>\n";
    for (int d = 0; d < 360; d += 30) {
        std::string label;
        bool cardinal = d % 90 == 0;
        if (d == 0)
            label = "N";
        else if (d == 90)
            label = "E";
        else if (d == 180)
            label = "S";
        else if (d == 270)
            label = "W";
        else
            label = std::to_string(d / 10);
        double size = cardinal ? 23 : 19;
        double rr = r - 32;
        // Baseline placed so the glyphs' middle lies on the label circle.
        s << "<text x=\"113\" y=\"" + num(c - rr + size * 0.36) + "\" transform=\"rotate(" +
                 std::to_string(d) + " 113 113)\" text-anchor=\"middle\" font-size=\"" + num(size) + "\" " +
                 kFont + " fill=\"" + (cardinal ? "#ffffff" : "#ecece6") + "\">" + label + "</text>\n";
    }
    return s.text();
}

// Compass rose printed around a VOR on the chart, 138 x 138, dark ink on a clear ground so that the
// station's two-tone tint recolours it. Never turned: 0 is north, up.
std::string compassRose() {
    const double c = 69, r = 66;
    const char* ink = "#111318";
    Svg s(138, 138);
    s << "<g stroke=\"" + std::string(ink) + "\" fill=\"none\">\n";
    s << "<circle cx=\"69\" cy=\"69\" r=\"" + num(r) + "\" stroke-width=\"1.4\"/>\n";
    for (int d = 0; d < 360; d += 5) {
        double len = d % 30 == 0 ? 8 : d % 10 == 0 ? 5.5 : 3;
        double w = d % 30 == 0 ? 1.4 : d % 10 == 0 ? 1.1 : 0.8;
        s << "<line x1=\"" + num(px(c, r, d)) + "\" y1=\"" + num(py(c, r, d)) + "\" x2=\"" +
                 num(px(c, r - len, d)) + "\" y2=\"" + num(py(c, r - len, d)) + "\" stroke-width=\"" +
                 num(w) + "\"/>\n";
    }
    s << "</g>\n";
    // Magnetic north arrow.
    s << "<path d=\"M69 1 L73.5 10 L69 8 L64.5 10 Z\" fill=\"" + std::string(ink) + "\"/>\n";
    for (int d = 30; d < 360; d += 30) {
        std::string label = std::to_string(d);
        double rr = r - 14;
        s << "<text x=\"69\" y=\"" + num(c - rr + 3.2) + "\" transform=\"rotate(" + std::to_string(d) +
                 " 69 69)\" text-anchor=\"middle\" font-size=\"9\" " + kFont + " fill=\"" + ink + "\">" +
                 label + "</text>\n";
    }
    s << "<text x=\"69\" y=\"" + num(c - (r - 14) + 3.2) + "\" text-anchor=\"middle\" font-size=\"9.5\" " +
             kFont + " fill=\"" + ink + "\">N</text>\n";
    return s.text();
}

// The main menu's large decorative compass rose, 440 x 440 (shown faintly behind the buttons).
std::string compasRoseMenuBG() {
    const double c = 220;
    Svg s(440, 440);
    s << "<defs><radialGradient id=\"disc\" cx=\"50%\" cy=\"50%\" r=\"50%\">"
         "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.9\"/>"
         "<stop offset=\"1\" stop-color=\"#dfe8f5\" stop-opacity=\"0.6\"/></radialGradient></defs>\n";
    s << "<circle cx=\"220\" cy=\"220\" r=\"214\" fill=\"url(#disc)\" stroke=\"#0b2545\" "
         "stroke-width=\"5\"/>\n";
    s << "<circle cx=\"220\" cy=\"220\" r=\"204\" fill=\"none\" stroke=\"#0b2545\" stroke-width=\"1.5\"/>\n";
    s << "<circle cx=\"220\" cy=\"220\" r=\"160\" fill=\"none\" stroke=\"#0b2545\" stroke-width=\"1.5\"/>\n";
    s << "<g stroke=\"#0b2545\">\n";
    for (int d = 0; d < 360; d += 2) {
        double len = d % 30 == 0 ? 22 : d % 10 == 0 ? 14 : 7;
        double w = d % 10 == 0 ? 2.2 : 1.1;
        s << "<line x1=\"" + num(px(c, 204, d)) + "\" y1=\"" + num(py(c, 204, d)) + "\" x2=\"" +
                 num(px(c, 204 - len, d)) + "\" y2=\"" + num(py(c, 204 - len, d)) + "\" stroke-width=\"" +
                 num(w) + "\"/>\n";
    }
    s << "</g>\n";
    for (int d = 0; d < 360; d += 30) {
        if (d % 90 == 0) continue;
        s << "<text x=\"220\" y=\"" + num(c - 168 + 5) + "\" transform=\"rotate(" + std::to_string(d) +
                 " 220 220)\" text-anchor=\"middle\" font-size=\"15\" " + kFont + " fill=\"#0b2545\">" +
                 std::to_string(d) + "</text>\n";
    }
    // Eight-pointed star: each point split into a light and a dark half.
    auto point = [&](double deg, double len, double half, const char* light, const char* dark) {
        double tipX = px(c, len, deg), tipY = py(c, len, deg);
        double lx = px(c, half, deg - 90), ly = py(c, half, deg - 90);
        double rx = px(c, half, deg + 90), ry = py(c, half, deg + 90);
        s << "<path d=\"M220 220 L" + num(lx) + " " + num(ly) + " L" + num(tipX) + " " + num(tipY) +
                 " Z\" fill=\"" + light +
                 "\" stroke=\"#0b2545\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>\n";
        s << "<path d=\"M220 220 L" + num(rx) + " " + num(ry) + " L" + num(tipX) + " " + num(tipY) +
                 " Z\" fill=\"" + dark +
                 "\" stroke=\"#0b2545\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>\n";
    };
    for (int d = 45; d < 360; d += 90) point(d, 120, 18, "#ffffff", "#6f86a6");
    for (int d = 0; d < 360; d += 90) point(d, 190, 26, "#ffffff", "#0b2545");
    s << "<circle cx=\"220\" cy=\"220\" r=\"9\" fill=\"#ffffff\" stroke=\"#0b2545\" stroke-width=\"2\"/>\n";
    const char* letters[4] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        double d = 90.0 * i;
        double tx = px(c, 148, d + 14), ty = py(c, 148, d + 14);
        s << "<text x=\"" + num(tx) + "\" y=\"" + num(ty + 9) +
                 "\" text-anchor=\"middle\" font-size=\"26\" " + kFont + " fill=\"#0b2545\">" + letters[i] +
                 "</text>\n";
    }
    return s.text();
}

// Vertical speed dial, 245 x 245. The needle's turn t is clockwise from 9 o'clock, 60 degrees per
// 1000 ft/min: climbs above the 9 o'clock zero, descents below it, 3000 ft/min at 3 o'clock.
std::string VSIBG() {
    const double c = 122.5;
    Svg s(245, 245);
    // Screen point of the scale at turn t, radius r.
    auto sx = [&](double r, double t) { return c - r * std::cos(t * kPi / 180); };
    auto sy = [&](double r, double t) { return c - r * std::sin(t * kPi / 180); };
    s << "<defs>"
         "<linearGradient id=\"rim\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#6b6e75\"/><stop offset=\"0.5\" stop-color=\"#2e3035\"/>"
         "<stop offset=\"1\" stop-color=\"#14151a\"/></linearGradient>"
         "<radialGradient id=\"face\" cx=\"50%\" cy=\"42%\" r=\"60%\">"
         "<stop offset=\"0\" stop-color=\"#27292e\"/><stop offset=\"1\" "
         "stop-color=\"#0d0e10\"/></radialGradient>"
         "<linearGradient id=\"glare\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.13\"/>"
         "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/></linearGradient>"
         "</defs>\n";
    s << "<circle cx=\"122.5\" cy=\"122.5\" r=\"122\" fill=\"url(#rim)\"/>\n";
    s << "<circle cx=\"122.5\" cy=\"122.5\" r=\"115\" fill=\"url(#face)\" stroke=\"#000\" "
         "stroke-width=\"1\"/>\n";
    s << "<g stroke=\"#f2f2ee\">\n";
    for (int v = 0; v <= 3000; v += 100) {
        for (int sign : {1, -1}) {
            if (sign < 0 && (v == 0 || v == 3000)) continue;
            double t = sign * v * 0.06;
            bool major = v % 500 == 0;
            double r0 = 112, r1 = major ? 97 : 104;
            s << "<line x1=\"" + num(sx(r0, t)) + "\" y1=\"" + num(sy(r0, t)) + "\" x2=\"" + num(sx(r1, t)) +
                     "\" y2=\"" + num(sy(r1, t)) + "\" stroke-width=\"" + (major ? "3" : "1.6") + "\"/>\n";
        }
    }
    s << "</g>\n";
    for (int v = 0; v <= 3000; v += 500) {
        for (int sign : {1, -1}) {
            if (sign < 0 && (v == 0 || v == 3000)) continue;
            double t = sign * v * 0.06;
            double r = 82;
            std::string label = std::to_string(v / 100);
            s << "<text x=\"" + num(sx(r, t)) + "\" y=\"" + num(sy(r, t) + 7) +
                     "\" text-anchor=\"middle\" font-size=\"20\" " + kFont + " fill=\"#ffffff\">" + label +
                     "</text>\n";
        }
    }
    // UP and DOWN with their arrows, and the scale's legend.
    s << "<g fill=\"#ffffff\" " + std::string(kFont) + " text-anchor=\"middle\">\n";
    s << "<text x=\"70\" y=\"112\" font-size=\"11\">UP</text>\n";
    s << "<path d=\"M85 100 l5 -8 l5 8 z\"/>\n";
    s << "<text x=\"70\" y=\"142\" font-size=\"11\">DN</text>\n";
    s << "<path d=\"M85 134 l5 8 l5 -8 z\"/>\n";
    s << "<text x=\"160\" y=\"104\" font-size=\"9\">VERTICAL</text>\n";
    s << "<text x=\"160\" y=\"115\" font-size=\"9\">SPEED</text>\n";
    s << "<text x=\"160\" y=\"140\" font-size=\"7.5\" font-weight=\"normal\">100 FEET</text>\n";
    s << "<text x=\"160\" y=\"149\" font-size=\"7.5\" font-weight=\"normal\">PER MINUTE</text>\n";
    s << "</g>\n";

    return s.text();
}

// Course deviation dots: five a side at 10, 20, 30, 40 and 50 units from the centre (two degrees
// apiece at five units per degree), 112 x 12.
std::string VORDots() {
    Svg s(112, 12);
    for (int k = 1; k <= 5; ++k)
        for (int sign : {-1, 1}) {
            double x = 56 + sign * 10.0 * k;
            s << "<circle cx=\"" + num(x) +
                     "\" cy=\"6\" r=\"3.1\" fill=\"#ffffff\" stroke=\"#1b1b1f\" "
                     "stroke-width=\"0.8\"/>\n";
        }
    return s.text();
}

// NDB chart symbol, 56 x 56: a centre dot and ring inside rings of dots.
std::string NDBSymbol() {
    const double c = 28;
    const char* ink = "#b0368f";
    Svg s(56, 56);
    s << "<circle cx=\"28\" cy=\"28\" r=\"3.2\" fill=\"" + std::string(ink) + "\"/>\n";
    s << "<circle cx=\"28\" cy=\"28\" r=\"6.6\" fill=\"none\" stroke=\"" + std::string(ink) +
             "\" stroke-width=\"1.8\"/>\n";
    const double rings[][2] = {{11.5, 1.35}, {16, 1.5}, {20.5, 1.65}, {25, 1.8}};
    int ringIndex = 0;
    for (auto& ring : rings) {
        double r = ring[0], dot = ring[1];
        int count = int(2 * kPi * r / 4.6);
        double offset = (ringIndex % 2) * 180.0 / count;  // stagger neighbouring rings
        for (int i = 0; i < count; ++i) {
            double d = offset + 360.0 * i / count;
            s << "<circle cx=\"" + num(px(c, r, d)) + "\" cy=\"" + num(py(c, r, d)) + "\" r=\"" + num(dot) +
                     "\" fill=\"" + ink + "\"/>\n";
        }
        ++ringIndex;
    }
    return s.text();
}

}  // namespace

void registerInstruments(Registry& r) {
    r["compassCard"] = compassCard;
    r["compassRose"] = compassRose;
    r["compasRoseMenuBG"] = compasRoseMenuBG;
    r["VSIBG"] = VSIBG;
    r["VORDots"] = VORDots;
    r["NDBSymbol"] = NDBSymbol;
}

}  // namespace svggen
