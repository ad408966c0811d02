#pragma once
// Small helpers shared by the SVG drawings of assetgen_svg.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace svggen {

constexpr double kPi = 3.14159265358979323846;

// A number written briefly: at most three decimals, no trailing zeros.
inline std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Point at `radius` from (cx, cy) in the compass direction `deg` (clockwise from up).
inline double px(double cx, double radius, double deg) { return cx + radius * std::sin(deg * kPi / 180); }
inline double py(double cy, double radius, double deg) { return cy - radius * std::cos(deg * kPi / 180); }

struct Svg {
    std::ostringstream body;
    double width, height;
    Svg(double w, double h) : width(w), height(h) {}
    Svg& operator<<(const std::string& s) {
        body << s;
        return *this;
    }
    std::string text() const {
        std::ostringstream o;
        o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
          << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height) << "\">\n"
          << body.str() << "</svg>\n";
        return o.str();
    }
};

using Drawing = std::function<std::string()>;
using Registry = std::map<std::string, Drawing>;

void registerInstruments(Registry& r);
void registerWorld(Registry& r);

}  // namespace svggen
