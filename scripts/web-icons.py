#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build from the app's own mark.

    web-icons.py LOGO_SVG OUT_DIR

LOGO_SVG is the maker's mark the menu shows (assets/svg/zelmarLogo.svg): its compass-star roundel
(everything before the name) becomes the icon.
  icon-any-N.png       the roundel alone on a clear ground, for launchers that show the icon as it is
  icon-maskable-N.png  the roundel inside the middle 80 % of a full-bleed square of the menu's sky,
                       so that any mask a launcher cuts (circle, squircle, teardrop) keeps it whole
  apple-touch-icon.png 180 x 180, full bleed (iOS puts black behind anything clear)
  icon-32.png          32 x 32, the browser tab's icon
"""
import os
import re
import subprocess
import sys

SIZES = (192, 512)


def roundel(svg_text):
    """The roundel's elements and its circle (cx, cy, r) from the mark."""
    body = svg_text[svg_text.index(">", svg_text.index("<svg")) + 1: svg_text.rindex("</svg>")]
    cut = body.find("<text")
    parts = body[:cut] if cut >= 0 else body
    m = re.search(r'<circle\s+cx="([\d.]+)"\s+cy="([\d.]+)"\s+r="([\d.]+)"[^>]*stroke-width="([\d.]+)"', parts)
    if not m:
        sys.exit("web-icons: the mark has no roundel circle")
    cx, cy, r, stroke = (float(v) for v in m.groups())
    # The red north mark stands above the circle: the roundel reaches from its tip to the bottom.
    top = min([cy - r - stroke / 2] + [float(y) for y in re.findall(r'M[\d.]+\s+([\d.]+)', parts)])
    return parts, cx, cy, r + stroke / 2, top


def icon_svg(parts, cx, cy, radius, top, size, fill, full_bleed):
    # The roundel's height from the north mark's tip to its bottom edge, fitted into `fill` of the icon.
    height = cy + radius - top
    scale = size * fill / max(height, 2 * radius)
    ox = size / 2 - cx * scale
    oy = size / 2 - (top + height / 2) * scale
    ground = ""
    if full_bleed:
        ground = ('<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
                  '<stop offset="0" stop-color="#f4f8fd"/><stop offset="1" stop-color="#c3d3ea"/>'
                  f'</linearGradient></defs><rect width="{size}" height="{size}" fill="url(#sky)"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f'{ground}<g transform="translate({ox:.3f} {oy:.3f}) scale({scale:.5f})">{parts}</g></svg>')


def render(svg, png, size):
    tmp = png + ".svg"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write(svg)
    r = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, tmp])
    os.remove(tmp)
    if r.returncode != 0:
        sys.exit(f"web-icons: rsvg-convert failed for {png}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    logo, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    with open(logo, encoding="utf-8") as fh:
        parts, cx, cy, radius, top = roundel(fh.read())
    for size in SIZES:
        # "any": the roundel nearly fills the square; "maskable": it stays inside the safe circle
        # (80 % of the size across), so 72 % leaves it a margin.
        render(icon_svg(parts, cx, cy, radius, top, size, 0.94, False), os.path.join(out, f"icon-any-{size}.png"), size)
        render(icon_svg(parts, cx, cy, radius, top, size, 0.72, True), os.path.join(out, f"icon-maskable-{size}.png"), size)
    render(icon_svg(parts, cx, cy, radius, top, 180, 0.8, True), os.path.join(out, "apple-touch-icon.png"), 180)
    # The tab's icon: small, since the page asks for it while the first frame's files are coming.
    render(icon_svg(parts, cx, cy, radius, top, 32, 0.94, False), os.path.join(out, "icon-32.png"), 32)


if __name__ == "__main__":
    main()
