#!/usr/bin/env python3
"""Lays out the browser build's files from the desktop build's asset tree.

    web-package.py DATA OUT CONTENT --fonts FONT... --texts FILE_OR_DIR... [--site SITE]

DATA     the desktop build's asset tree (its data/ folder)
OUT      the trees packaged for the page's file system, one a folder:
           base/  what every page loads: sounds, fonts, pictures that come in one size, and of
                  content/ what the app itself reads (the pages the web view checks for)
           1x/ 2x/ 3x/ 4x/  the pictures of each density: a page loads the one its screen draws
CONTENT  plain files beside the page: the local pages for the web view's page element with their
         stylesheet and the pictures they show (each <img> gets a srcset, so the browser fetches the
         one variant its screen needs), and the help slides at each density (the offline worker
         keeps the set of the page's density after the first frame)
FONT     font files, cut down to the characters the app and its pages can show (the texts in
         the given sources, ASCII and Latin-1), put in base/fonts; nowhere in the app can a user
         type, so no font is needed whole
TEXTS    source files or folders whose characters the fonts must keep
SITE     where the packages the page loads go, two for each density K:
           skelmir-menu-Kx.data  what the menu draws (its pictures and fonts): all the first
                                 frame waits for
           skelmir-Kx.data       everything else, which the page streams after the first frame
         each an index and the files one after another (page.js reads them): 8 digits giving the
         length of the index, the index (JSON: [[path under /data, size], ...]), then the files

PNG files are reduced to a palette with pngquant where that keeps them visually the same (quality
85-100, else they are left), then recompressed losslessly with optipng.
"""
import concurrent.futures
import html
import json
import os
import re
import shutil
import subprocess
import sys

VARIANT = re.compile(r"@([234])x(?=\.[^./]+$)")
IMG = re.compile(r"<img\b[^>]*>", re.IGNORECASE)
SRC = re.compile(r"""\bsrc\s*=\s*(["'])([^"']+)\1""", re.IGNORECASE)
ESCAPES = re.compile(r"(?:\\x[0-9a-fA-F]{2})+")
# Shown from the help screens, fetched when help is first opened.
HELP = "helpImages"
# Pictures the menu draws at 15 % opacity behind everything: fewer colours than a picture shown as it
# is (a step between two colours comes to a fraction of one level on the screen), so that the first
# frame waits for fewer bytes. Undithered where a smooth shading would otherwise turn into noise.
FAINT = {"compasRoseMenuBG.png": ["--nofs", "64"], "worldMapBG.png": ["16"]}
# What the menu draws, under their 1x names: the first frame waits for these alone. (The browser test
# checks that nothing else is asked for while the rest is on its way.)
MENU = {"images/mainMenuBGGrad.png", "images/worldMapBG.png", "images/compasRoseMenuBG.png",
        "images/zelmarLogo.png", "fonts/DejaVuSans.ttf", "fonts/DSEG14Classic-Regular.ttf"}


def variant_of(name):
    m = VARIANT.search(name)
    return int(m.group(1)) if m else 1


def variants(path):
    """The @2x.. @4x siblings of a 1x file that exist."""
    root, ext = os.path.splitext(path)
    return [(k, f"{root}@{k}x{ext}") for k in (2, 3, 4) if os.path.isfile(f"{root}@{k}x{ext}")]


def has_variants(path):
    """Whether a picture comes in several densities (it or its 1x name has @Nx siblings)."""
    base = VARIANT.sub("", path)
    return base != path or bool(variants(path))


def page_pictures(content):
    """Files under content/ that only the pages show (their <img> sources and variants)."""
    shown = set()
    for dirpath, _, files in os.walk(content):
        for f in files:
            if not f.endswith(".html"):
                continue
            with open(os.path.join(dirpath, f), encoding="utf-8") as fh:
                text = fh.read()
            for tag in IMG.findall(text):
                m = SRC.search(tag)
                if not m or re.match(r"^[a-z]+:", m.group(2)) or m.group(2).startswith("/"):
                    continue
                src = os.path.normpath(os.path.join(dirpath, html.unescape(m.group(2))))
                if os.path.isfile(src):
                    shown.add(src)
                    shown.update(v for _, v in variants(src))
    return shown


def add_srcset(text, page_dir):
    def one(m):
        tag = m.group(0)
        s = SRC.search(tag)
        if not s or "srcset" in tag.lower() or re.match(r"^[a-z]+:", s.group(2)):
            return tag
        src = html.unescape(s.group(2))
        found = variants(os.path.join(page_dir, src))
        if not found:
            return tag
        root, ext = os.path.splitext(src)
        sets = ", ".join([f"{src} 1x"] + [f"{root}@{k}x{ext} {k}x" for k, _ in found])
        return tag[: s.end()] + f' srcset="{html.escape(sets)}"' + tag[s.end():]

    return IMG.sub(one, text)


def optimise(files):
    optipng = shutil.which("optipng")
    pngquant = shutil.which("pngquant")
    if not optipng or not pngquant:
        sys.exit("web-package: optipng or pngquant is missing (scripts/install-web-deps.sh installs them)")
    faint = {}
    for f in files:
        args = FAINT.get(VARIANT.sub("", os.path.basename(f)))
        if args:
            faint[f] = args
    pngs = [f for f in files if f.endswith(".png") and f not in faint]
    for f, args in faint.items():
        q = subprocess.run([pngquant, *args, "--speed", "1", "--strip", "--skip-if-larger", "--force",
                            "--ext", ".png", f])
        if q.returncode not in (0, 98, 99) or subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", f]).returncode:
            sys.exit(f"web-package: reducing {f} failed")
    chunks = [pngs[i::os.cpu_count() or 2] for i in range(os.cpu_count() or 2)]

    def one(c):
        if not c:
            return None
        # A palette of at most 256 colours where it keeps the picture at 85 % of its quality or
        # better (side by side the pictures cannot be told apart) and the file gets smaller; then
        # lossless recompression. Exit 98/99: not worth it or not good enough, the file stays.
        q = subprocess.run([pngquant, "--quality=85-100", "--speed", "1", "--strip", "--skip-if-larger",
                            "--force", "--ext", ".png", *c])
        if q.returncode not in (0, 98, 99):
            return q
        return subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", *c])

    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, len(chunks) or 1)) as pool:
        for r in pool.map(one, chunks):
            if r is not None and r.returncode != 0:
                sys.exit("web-package: recompressing the pictures failed")


def characters(sources):
    """Every character the app and its pages can show: ASCII, Latin-1, and whatever the sources
    hold (written out or as \\x escapes in C++ strings)."""
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    files = []
    for s in sources:
        if os.path.isdir(s):
            for dirpath, _, names in os.walk(s):
                files += [os.path.join(dirpath, n) for n in names if n.endswith((".cpp", ".h", ".html", ".txt"))]
        elif os.path.isfile(s):
            files.append(s)
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        chars.update(ord(c) for c in text if ord(c) > 0x7F and c != "\ufffd")
        for m in ESCAPES.finditer(text):
            raw = bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-fA-F]{2})", m.group(0)))
            chars.update(ord(c) for c in raw.decode("utf-8", errors="ignore"))
    return sorted(chars)


def subset_font(src, dst, chars):
    tool = shutil.which("pyftsubset")
    cmd = [tool] if tool else ["/usr/bin/python3", "-m", "fontTools.subset"]
    unicodes = ",".join(f"U+{c:04X}" for c in chars)
    r = subprocess.run(cmd + [src, f"--unicodes={unicodes}", f"--output-file={dst}", "--layout-features=*",
                              "--no-hinting", "--desubroutinize", "--notdef-outline", "--name-IDs=*"],
                       capture_output=True, text=True)
    if r.returncode != 0 or not os.path.isfile(dst):
        sys.exit(f"web-package: cannot cut down {src} (fonttools: {r.stderr.strip()[-300:]}); "
                 "scripts/install-web-deps.sh installs fonttools")


def tree_files(root):
    """(path under the tree, file) for each file of a packaged tree, in a fixed order."""
    out = []
    for dirpath, _, names in os.walk(root):
        for n in names:
            f = os.path.join(dirpath, n)
            out.append((os.path.relpath(f, root).replace(os.sep, "/"), f))
    return sorted(out)


def write_package(dst, files):
    index = json.dumps([[rel, os.path.getsize(f)] for rel, f in files], separators=(",", ":")).encode()
    with open(dst, "wb") as out:
        out.write(b"%08d" % len(index))
        out.write(index)
        for _, f in files:
            with open(f, "rb") as fh:
                shutil.copyfileobj(fh, out)


def write_packages(trees, site):
    base = tree_files(trees["base"])
    for k in (1, 2, 3, 4):
        both = base + tree_files(trees[f"{k}x"])
        menu = [(rel, f) for rel, f in both if VARIANT.sub("", rel) in MENU]
        missing = MENU - {VARIANT.sub("", rel) for rel, _ in menu}
        if missing:
            sys.exit(f"web-package: the menu's {', '.join(sorted(missing))} is not in the asset tree")
        write_package(os.path.join(site, f"skelmir-menu-{k}x.data"), menu)
        write_package(os.path.join(site, f"skelmir-{k}x.data"), [x for x in both if x not in menu])


def main():
    args = sys.argv[1:]
    if len(args) < 3 or "--fonts" not in args:
        sys.exit(__doc__)
    data, out, content_out = args[:3]
    rest = args[3:]
    fonts, texts, site, into = [], [], [], None
    for a in rest:
        if a == "--fonts":
            into = fonts
        elif a == "--texts":
            into = texts
        elif a == "--site":
            into = site
        elif into is not None:
            into.append(a)
    trees = {name: os.path.join(out, name) for name in ("base", "1x", "2x", "3x", "4x")}
    for d in [content_out, *trees.values()]:
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d, exist_ok=True)
    content = os.path.join(data, "content")
    only_pages = page_pictures(content) if os.path.isdir(content) else set()
    written = []
    for dirpath, _, files in os.walk(data):
        for f in files:
            src = os.path.join(dirpath, f)
            rel = os.path.relpath(src, data)
            in_content = rel.startswith("content" + os.sep)
            help_slide = in_content and os.path.relpath(src, content).split(os.sep)[0] == HELP
            # The pages' stylesheet is read by the browser beside them, as their pictures are.
            page_only = in_content and (os.path.normpath(src) in only_pages or f.endswith(".css"))
            targets = []
            if in_content and (page_only or f.endswith(".html") or help_slide):
                targets.append(os.path.join(content_out, os.path.relpath(src, content)))
            if not (page_only or help_slide):
                tree = f"{variant_of(f)}x" if f.endswith(".png") and has_variants(src) else "base"
                targets.append(os.path.join(trees[tree], rel))
            for t in targets:
                os.makedirs(os.path.dirname(t), exist_ok=True)
                if t.endswith(".html") and t.startswith(content_out):
                    with open(src, encoding="utf-8") as fh:
                        text = add_srcset(fh.read(), dirpath)
                    with open(t, "w", encoding="utf-8") as fh:
                        fh.write(text)
                else:
                    shutil.copyfile(src, t)
                written.append(t)
    fonts_dir = os.path.join(trees["base"], "fonts")
    os.makedirs(fonts_dir, exist_ok=True)
    chars = characters(texts + [content])
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        list(pool.map(lambda f: subset_font(f, os.path.join(fonts_dir, os.path.basename(f)), chars), fonts))
    optimise(written)
    if site:
        write_packages(trees, site[0])


if __name__ == "__main__":
    main()
