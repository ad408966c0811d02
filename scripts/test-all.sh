#!/usr/bin/env bash
# `make test`: the tests of each build on their own, one after another: the normal build's, the
# browser build's (the site driven in Chromium) and the AddressSanitizer + UBSan build's. A build that
# fails stops only its own tests: the others still build and run. At the end one short summary of
# all three (each build's own summary has scrolled away by then), naming every failed test, every
# build that did not get as far as its tests and every warning the builds printed (a clean build
# prints none, so a warning fails `make test` too, after all the tests have run).
# MAKE names the make to call (the Makefile passes its own).
set -uo pipefail
make=${MAKE:-make}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
summary=()
passed=0
nfailed=0
notRun=()
# kind:make target
for part in normal:test-normal browser:test-web asan:test-asan; do
  kind=${part%%:*}
  target=${part#*:}
  echo "== make test: the $kind build and its tests"
  "$make" --no-print-directory "$target" 2>&1 | tee "$logs/$kind.log"
  rc=${PIPESTATUS[0]}
  line=$(grep -E '^[0-9]+% tests passed' "$logs/$kind.log" | tail -n 1)
  if [ -n "$line" ]; then
    # "100% tests passed, 0 tests failed out of 473"
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<< "$line")
    n=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<< "$line")
    passed=$((passed + n - f))
    nfailed=$((nfailed + f))
    skipped=$(sed -n '/The following tests did not run/,/^[^[:space:]]/p' "$logs/$kind.log" | grep -cE '^[[:space:]]+[0-9]+ - ')
    [ "$skipped" -gt 0 ] && line="$line ($skipped skipped)"
  else
    line="not run: the build stopped first (exit $rc; its errors are above)"
    notRun+=("$kind")
  fi
  summary+=("$(printf '%-8s %s' "$kind:" "$line")")
  while IFS= read -r failed; do
    summary+=("          failed: ${failed#"${failed%%[![:space:]]*}"}")
  done < <(sed -n '/The following tests FAILED/,$p' "$logs/$kind.log" | grep -E '^[[:space:]]+[0-9]+ - ')
  [ "$rc" -eq 0 ] || status=1
  # Compiler warnings (and the emscripten tools' own), each once.
  grep -E '(^|: )warning: |^Remember to build the main file' "$logs/$kind.log" | sort -u >> "$logs/warnings"
done
sort -u -o "$logs/warnings" "$logs/warnings"
nwarnings=$(wc -l < "$logs/warnings")
echo
echo "== make test: summary =="
printf '%s\n' "${summary[@]}"
if [ "$nwarnings" -gt 0 ]; then
  echo "warnings: $nwarnings (a clean build prints none; fix their cause):"
  sed 's/^/          /' "$logs/warnings"
  status=1
else
  echo "warnings: none"
fi
echo "tests: $passed passed, $nfailed failed${notRun[*]:+; not run: ${notRun[*]}}"
exit $status
