#!/usr/bin/env python3
"""Runs emscripten's file_packager.py for a package the page loads beside the program:
file-packager.py PACKAGER ARGS...

Run on its own (not from emcc), the packager always reminds that the program must be linked with
-sFORCE_FILESYSTEM, whatever the program's flags; cmake/Web.cmake links it so and stops at configure
time if that flag is ever dropped. So that reminder alone is not passed on: anything else the
packager says is, and its exit status is the packager's.
"""
import subprocess
import sys

REMINDER = "Remember to build the main file with `-sFORCE_FILESYSTEM`"


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: file-packager.py PACKAGER ARGS...\n")
        return 2
    run = subprocess.run([sys.executable] + sys.argv[1:], stderr=subprocess.PIPE, text=True)
    for line in run.stderr.splitlines(True):
        if not line.startswith(REMINDER):
            sys.stderr.write(line)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
