#!/usr/bin/env bash
# Checks that the C++ sources are laid out as the root .clang-format says (`make test` runs it; the
# tree was formatted with Debian 12's clang-format 14). `--fix` lays them out instead.
# The sprite-sheet description that tools/assetgen writes is left as its generator writes it.
# Exits 0 when every file is laid out, 1 naming those that are not, 77 without clang-format.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root" || exit 1
generated="src/app/images/spriteSheets/airplaneProfile.cpp"
command -v clang-format > /dev/null || { echo "check-format: clang-format is not installed (make deps installs it)"; exit 77; }

# The files git keeps (and new ones it does not ignore); every source below the tree without git.
if git rev-parse --git-dir > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.cc' '*.hpp' |
        grep -vxF "$generated" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
    mapfile -t files < <(find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) |
        grep -vxF "$generated" | sort)
fi

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    echo "check-format: laid out ${#files[@]} files"
    exit 0
fi

# One run over all of them: each file not laid out is named in a line "FILE:LINE:COL: ...".
mapfile -t off < <(clang-format --dry-run "${files[@]}" 2>&1 |
    sed -nE 's/^(.+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#off[@]} -eq 0 ]; then
    echo "check-format: all ${#files[@]} files are laid out as .clang-format says"
    exit 0
fi
echo "check-format: ${#off[@]} of ${#files[@]} files are not laid out as .clang-format says:"
printf '  %s\n' "${off[@]}"
echo "Lay them out with:"
echo "  clang-format -i ${off[*]}"
echo "(or all at once: make format)"
exit 1
