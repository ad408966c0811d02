#!/usr/bin/env bash
# `make test`: the normal build's tests, then the AddressSanitizer + UBSan build's, and at the end one
# short summary of both (the normal build's own summary has scrolled away by then).
# MAKE names the make to call (the Makefile passes its own).
set -uo pipefail
make=${MAKE:-make}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
summary=()
passed=0
nfailed=0
for kind in normal asan; do
  "$make" --no-print-directory "test-$kind" 2>&1 | tee "$logs/$kind.log"
  rc=${PIPESTATUS[0]}
  line=$(grep -E '^[0-9]+% tests passed' "$logs/$kind.log" | tail -n 1)
  if [ -n "$line" ]; then
    # "100% tests passed, 0 tests failed out of 473"
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<< "$line")
    n=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<< "$line")
    passed=$((passed + n - f))
    nfailed=$((nfailed + f))
  else
    line="stopped before the tests ran (exit $rc)"
    nfailed=$((nfailed + 1))
  fi
  summary+=("$(printf '%-7s %s' "$kind:" "$line")")
  while IFS= read -r failed; do
    summary+=("         failed: ${failed#"${failed%%[![:space:]]*}"}")
  done < <(sed -n '/The following tests FAILED/,$p' "$logs/$kind.log" | grep -E '^[[:space:]]+[0-9]+ - ')
  [ "$rc" -eq 0 ] || status=1
done
echo
echo "== make test: summary =="
printf '%s\n' "${summary[@]}"
echo "tests: $passed passed, $nfailed failed"
exit $status
