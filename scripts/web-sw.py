#!/usr/bin/env python3
"""Finishes the browser build's site: the offline worker and the compressed copies.

    web-sw.py TEMPLATE SITE

Writes SITE/sw.js from TEMPLATE with the build's version (a hash of every file of the site, so
that any change makes a new cache and the page offers the new version) and the list of files it
keeps: the whole site but the asset packages and the help slides, of which the page names those of
its density. Then writes NAME.br and NAME.gz beside each file worth compressing, so
that the server sends them without compressing on each request (scripts/web-serve.mjs), and
SITE/site.json with the sizes a page loads (for its progress bar).
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".data", ".svg", ".webmanifest", ".json", ".txt")
PACKAGES = re.compile(r"^skelmir-(menu-)?[1-4]x\.data$")
# The help slides, one set for each density: the page names the set its screen shows.
SLIDES = re.compile(r"^content/helpImages/SkelmirHelp\d+(@[23]x)?\.jpg$")


def site_files(site):
    for dirpath, _, files in os.walk(site):
        for f in files:
            rel = os.path.relpath(os.path.join(dirpath, f), site).replace(os.sep, "/")
            if rel == "sw.js" or rel == "site.json" or rel.endswith((".br", ".gz")):
                continue
            yield rel


def compress(site, rel):
    path = os.path.join(site, rel)
    with open(path, "rb") as fh:
        raw = fh.read()
    if len(raw) < 512:
        return
    packed = gzip.compress(raw, 9, mtime=0)
    # Pictures packaged as data hardly shrink: not worth a copy, nor the server's time.
    if len(packed) > 0.92 * len(raw):
        return
    with open(path + ".gz", "wb") as fh:
        fh.write(packed)
    # Brotli through node's zlib (what the server uses too): no extra package needed.
    node = shutil.which("node") or shutil.which("nodejs")
    if node:
        script = ("const z=require('zlib'),fs=require('fs');const b=fs.readFileSync(process.argv[1]);"
                  "fs.writeFileSync(process.argv[1]+'.br',z.brotliCompressSync(b,{params:{[z.constants.BROTLI_PARAM_QUALITY]:11,"
                  "[z.constants.BROTLI_PARAM_SIZE_HINT]:b.length}}));")
        subprocess.run([node, "-e", script, path], check=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    template, site = sys.argv[1:]
    files = sorted(site_files(site))
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode())
        with open(os.path.join(site, rel), "rb") as fh:
            digest.update(hashlib.sha256(fh.read()).digest())
    version = digest.hexdigest()[:12]
    precache = ["./"] + [f for f in files if f != "index.html" and not PACKAGES.match(f) and not SLIDES.match(f)]
    with open(template, encoding="utf-8") as fh:
        text = fh.read()
    text = text.replace('"__VERSION__"', json.dumps(version)).replace("__PRECACHE__", json.dumps(precache))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as fh:
        fh.write(text)
    sizes = {f: os.path.getsize(os.path.join(site, f)) for f in files}
    with open(os.path.join(site, "site.json"), "w", encoding="utf-8") as fh:
        json.dump({"version": version, "sizes": sizes}, fh, indent=0, sort_keys=True)
    for dirpath, _, names in os.walk(site):
        for n in names:
            if n.endswith((".br", ".gz")):
                os.remove(os.path.join(dirpath, n))
    for rel in files + ["sw.js", "site.json"]:
        if rel.endswith(COMPRESSIBLE):
            compress(site, rel)
    print(f"web: version {version}, {len(precache)} files kept offline")


if __name__ == "__main__":
    main()
