#!/usr/bin/env bash
# A driver script written after the build is found and run by CTest, with nothing built again.
# Usage: new_driver_script.sh CTEST DRIVER_SCRIPTS_LIST (the list CTest includes, DriverScripts.cmake)
set -euo pipefail
ctest=${1:?usage: new_driver_script.sh CTEST DRIVER_SCRIPTS_LIST}
list=${2:?usage: new_driver_script.sh CTEST DRIVER_SCRIPTS_LIST}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of scripts with one that no build has seen, and a test folder of its own (so that its
# logs are not the build's) that holds just the build's list of driver script tests.
mkdir -p "$work/scripts" "$work/tests"
printf 'scene\n= "scenes.MainMenuScene"\n' > "$work/scripts/written_after_the_build.drv"
printf 'include("%s")\n' "$list" > "$work/tests/CTestTestfile.cmake"
out=$(cd "$work/tests" && SKELMIR_DRIVER_SCRIPTS="$work/scripts" "$ctest" --output-on-failure \
    -R '^Scripts/DriverScript.Passes/written_after_the_build$' 2>&1) || { echo "$out"; exit 1; }
echo "$out"
grep -q "100% tests passed, 0 tests failed out of 1" <<< "$out"
