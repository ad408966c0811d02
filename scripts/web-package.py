#!/usr/bin/env python3
"""Lays out the browser build's files from the desktop build's asset tree.

    web-package.py DATA BASE HIGH CONTENT FONT...

DATA     the desktop build's asset tree (its data/ folder)
BASE     the tree every page loads: the pictures up to @3x, sounds, fonts, and of content/ what the
         app itself reads (the help slides, the pages the web view checks for)
HIGH     the @4x pictures, a tree of its own that only a screen dense enough for them loads
CONTENT  the local pages as plain files for the web view's page element, with the pictures they
         show; each <img> gets a srcset, so the browser fetches the one variant its screen needs
FONT     font files, put in BASE/fonts

PNG files are recompressed losslessly with optipng (same pixels, fewer bytes).
"""
import concurrent.futures
import html
import os
import re
import shutil
import subprocess
import sys

VARIANT = re.compile(r"@([234])x(?=\.[^./]+$)")
IMG = re.compile(r"<img\b[^>]*>", re.IGNORECASE)
SRC = re.compile(r"""\bsrc\s*=\s*(["'])([^"']+)\1""", re.IGNORECASE)


def variant_of(name):
    m = VARIANT.search(name)
    return int(m.group(1)) if m else 1


def variants(path):
    """The @2x.. @4x siblings of a 1x file that exist."""
    root, ext = os.path.splitext(path)
    return [(k, f"{root}@{k}x{ext}") for k in (2, 3, 4) if os.path.isfile(f"{root}@{k}x{ext}")]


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
    if not optipng:
        sys.exit("web-package: optipng is missing (scripts/install-web-deps.sh installs it)")
    pngs = [f for f in files if f.endswith(".png")]
    chunks = [pngs[i::os.cpu_count() or 2] for i in range(os.cpu_count() or 2)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, len(chunks) or 1)) as pool:
        for r in pool.map(lambda c: subprocess.run([optipng, "-quiet", "-o2", "-strip", "all", *c]) if c else None, chunks):
            if r is not None and r.returncode != 0:
                sys.exit("web-package: optipng failed")


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    data, base, high, content_out = sys.argv[1:5]
    fonts = sys.argv[5:]
    for d in (base, high, content_out):
        shutil.rmtree(d, ignore_errors=True)
    content = os.path.join(data, "content")
    only_pages = page_pictures(content) if os.path.isdir(content) else set()
    written = []
    for dirpath, _, files in os.walk(data):
        for f in files:
            src = os.path.join(dirpath, f)
            rel = os.path.relpath(src, data)
            in_content = rel.startswith("content" + os.sep)
            targets = []
            if in_content and (os.path.normpath(src) in only_pages or f.endswith(".html")):
                targets.append(os.path.join(content_out, os.path.relpath(src, content)))
            if not (in_content and os.path.normpath(src) in only_pages):
                targets.append(os.path.join(high if variant_of(f) == 4 else base, rel))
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
    os.makedirs(os.path.join(base, "fonts"), exist_ok=True)
    for f in fonts:
        shutil.copyfile(f, os.path.join(base, "fonts", os.path.basename(f)))
    os.makedirs(high, exist_ok=True)
    optimise(written)


if __name__ == "__main__":
    main()
