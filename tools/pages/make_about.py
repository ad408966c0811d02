#!/usr/bin/env python3
"""Writes assets/content/About.html: what Skelmir is, its version, how to reach us, and what each build
carries, with the licence of every font and library in it, quoted from the Debian copyright files of
the packages the builds take them from (run again after a change of those packages or of what a build
links):

    tools/pages/make_about.py [OUT]

The page is a template the settings screen fills in: {{version}}, {{feedbackAddress}} and {{build}}
("desktop" or "browser", the body's class, which hides what the other build carries).
"""
import html
import os
import re
import sys

DOC = "/usr/share/doc"
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets", "content", "About.html")


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p for p in re.split(r"\n\s*\n", f.read()) if p.strip()]


def licence(package, name):
    """The text of licence `name` in a package's copyright file (a stand-alone paragraph, or the body
    under a Files paragraph's License line), with the file's " ." lines as paragraph breaks."""
    for p in paragraphs(os.path.join(DOC, package, "copyright")):
        lines = p.split("\n")
        for i, line in enumerate(lines):
            if line.strip() == "License: " + name and i + 1 < len(lines) and lines[i + 1].startswith(" "):
                body = []
                for l in lines[i + 1:]:
                    if not l.startswith(" "):
                        break
                    body.append("" if l.strip() == "." else l[1:].rstrip())
                return "\n".join(body).strip("\n")
    raise SystemExit(f"make_about: no licence {name!r} in {package}")


def common(name):
    with open(os.path.join("/usr/share/common-licenses", name), encoding="utf-8") as f:
        return f.read().strip("\n")


def musl():
    with open("/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT", encoding="utf-8") as f:
        text = f.read()
    start = text.index("Copyright ©")
    end = text.index("------", start)
    return text[start:end].strip("\n")


def block(text):
    return "<pre>" + html.escape(text) + "</pre>"


# What each build carries: name, what it is in Skelmir, copyright, licence name, licence text.
both = [
    ("stb", "image reading and writing, font rasterising and glyph packing, compiled into the program",
     "Copyright 2014-2022 Sean Barrett", "public domain or MIT (Expat), at your choice",
     licence("libstb-dev", "Expat") + "\n\n" + licence("libstb-dev", "public-domain")),
    ("JSON for Modern C++ (nlohmann/json)", "reading and writing the settings, compiled into the program",
     "Copyright 2013-2022 Niels Lohmann", "MIT (Expat)", licence("nlohmann-json3-dev", "Expat")),
]
desktop = [
    ("SDL 2", "the window, input, drawing and sound devices (the system's library)",
     "Copyright 1997-2023 Sam Lantinga and others", "zlib", licence("libsdl2-2.0-0", "zlib/libpng")),
    ("SDL_mixer 2", "playing the sound effects (the system's library, opened when the first sound plays)",
     "Copyright 1997-2023 Sam Lantinga and others", "zlib", licence("libsdl2-mixer-2.0-0", "zlib/libpng")),
    ("litehtml", "laying out the app's own pages (the system's library)",
     "Copyright 2013-2022 Yuri Kobets", "BSD 3-clause", licence("liblitehtml0", "BSD-3-Clause")),
    ("Gumbo", "reading HTML for litehtml (the system's library)",
     "Copyright 2010-2014 Google Inc.", "Apache 2.0", common("Apache-2.0")),
]
desktop_fonts = [
    ("DejaVu Sans and DejaVu Sans Bold", "all text (read from the system's fonts; DejaVu Sans Mono stands in "
     "for the LCD face where that is missing)",
     "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of "
     "Bitstream, Inc. DejaVu changes are in public domain.", "Bitstream Vera Fonts licence",
     licence("fonts-dejavu-core", "bitstream-vera")),
    ("DSEG14 Classic", "the LCD digits of the menu's title (read from the system's fonts)",
     "Copyright 2017-2020 keshikan, with Reserved Font Name \"DSEG\"", "SIL Open Font License 1.1",
     licence("fonts-dseg", "OFL-1.1")),
]
browser = [
    ("Emscripten", "the program's start-up, memory, files and the browser's graphics, input and sound",
     "Copyright 2010-2022 The Emscripten Authors",
     "MIT (Expat) or the University of Illinois/NCSA Open Source License, at your choice",
     licence("emscripten", "NCSA~Mozilla")),
    ("musl", "the C library inside the program", "Copyright 2005-2020 Rich Felker, et al.", "MIT", musl()),
    ("libc++, libc++abi and compiler-rt (LLVM)", "the C++ library and run-time support inside the program",
     "Copyright the LLVM project's contributors", "Apache 2.0 with LLVM exceptions",
     licence("emscripten", "Apache-2.0 with LLVM exception")),
    ("dlmalloc", "memory allocation inside the program", "Doug Lea", "public domain (CC0)",
     "This is a version (aka dlmalloc) of malloc/free/realloc written by Doug Lea and released to the "
     "public domain, as explained at http://creativecommons.org/publicdomain/zero/1.0/"),
]
browser_fonts = [
    (desktop_fonts[0][0], "all text, in the page's files cut down to the characters the app shows",
     *desktop_fonts[0][2:]),
    (desktop_fonts[1][0], "the LCD digits of the menu's title, in the page's files cut down to the characters "
     "the app shows", *desktop_fonts[1][2:]),
]


def table(rows):
    out = ['<table class="parts">', "<tr><th>Part</th><th>What it does here</th><th>Licence</th></tr>"]
    for name, what, _, lic, _ in rows:
        out.append(f"<tr><td><b>{html.escape(name)}</b></td><td>{html.escape(what)}</td>"
                   f"<td>{html.escape(lic)}</td></tr>")
    out.append("</table>")
    return "\n".join(out)


def texts(rows):
    out = []
    for name, _, copyright, lic, text in rows:
        out.append(f'<h3>{html.escape(name)}</h3>\n<p class="small">{html.escape(copyright)}. '
                   f"Licence: {html.escape(lic)}.</p>\n{block(text)}")
    return "\n".join(out)


page = f"""<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>About Skelmir</title>
<!-- Written by tools/pages/make_about.py: change that script, not this file. -->
<style>
body {{ margin: 0; padding: 8px 20px 28px 20px; font-family: "DejaVu Sans", sans-serif; font-size: 16px;
       line-height: 1.45; color: #1b2a3a; background-color: #f2f3f5; }}
h1 {{ font-size: 24px; color: #0b2545; margin: 8px 0 4px 0; }}
h2 {{ font-size: 19px; color: #1a3f6e; margin: 22px 0 6px 0; }}
h3 {{ font-size: 16px; color: #1a3f6e; margin: 16px 0 2px 0; }}
p {{ margin: 4px 0 10px 0; }}
.version {{ font-size: 17px; color: #2e3e50; }}
.small {{ font-size: 14px; color: #3a4654; }}
.mail {{ display: inline-block; padding: 12px 4px; color: #14448c; font-weight: bold; }}
table.parts {{ border-collapse: collapse; margin: 6px 0 10px 0; }}
table.parts th {{ background-color: #1a3f6e; color: #ffffff; font-size: 14px; padding: 5px 8px; text-align: left; }}
table.parts td {{ border: 1px solid #b8c6d8; font-size: 14px; padding: 5px 8px; vertical-align: top; }}
pre {{ font-family: "DejaVu Sans Mono", monospace; font-size: 12px; line-height: 1.35; color: #26323e;
       background-color: #ffffff; border: 1px solid #c9d3df; padding: 8px 10px; white-space: pre-wrap; }}
.desktop .browser-only, .browser .desktop-only {{ display: none; }}
</style>
</head>
<body class="{{{{build}}}}">

<h1>Skelmir</h1>
<p class="version">Version {{{{version}}}}</p>

<p>Skelmir is a radio-navigation trainer for student pilots. You fly a small aircraft over a map and
watch how the cockpit instruments read the ground stations around it:</p>
<p>&bull; the <b>VOR/NDB trainer</b>: two stations, two navigation displays (VOR, HSI, ADF and RMI faces)
and a heading indicator;<br>
&bull; the <b>ILS trainer</b>: a final approach to a runway, seen from above and from the side, with the
localizer, the glide slope and a vertical speed indicator;<br>
&bull; the <b>DME visualizer</b>: why the distance DME measures differs from the distance over the
ground;<br>
&bull; and in both trainers a <b>test</b>: read the instruments and find the aircraft that matches
them.</p>
<p><b>For training only.</b> Skelmir is not for navigation in a real aircraft.</p>

<h2>Contact</h2>
<p>Questions, ideas and reports of anything that looks wrong go to</p>
<p><a class="mail" href="mailto:{{{{feedbackAddress}}}}?subject=Skelmir%20{{{{version}}}}">{{{{feedbackAddress}}}}</a></p>
<p class="small">"Help Us Improve" in the settings says what helps us most in a report.</p>

<h2>What this copy contains</h2>
<div class="desktop-only">
<p>The desktop app. Compiled into the program:</p>
{table(both)}
<p>Libraries it uses from the system it runs on:</p>
{table(desktop)}
<p>Fonts it reads from the system:</p>
{table(desktop_fonts)}
</div>
<div class="browser-only">
<p>The app in your web browser. Compiled into the program:</p>
{table(both + browser)}
<p>Fonts in the page's files:</p>
{table(browser_fonts)}
</div>
<p class="small">The pictures, sounds and pages of Skelmir are its own, made for it.</p>

<h2>Licences</h2>
<div class="desktop-only">
{texts(both + desktop + desktop_fonts)}
</div>
<div class="browser-only">
{texts(both + browser + browser_fonts)}
</div>

</body>
</html>
"""

with open(OUT, "w", encoding="utf-8") as f:
    f.write(page)
print("make_about: wrote", os.path.normpath(OUT))
