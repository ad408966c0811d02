#!/usr/bin/env bash
# Stands in for make in the test of scripts/test-all.sh: canned output for each test target. The
# browser build fails before its tests; the others run theirs, the normal build prints a warning and
# the sanitizer build's tests have a failure and a skipped test.
case "${2:-}" in
  test-normal)
    echo "src/x.cpp:3:9: warning: unused variable 'y' [-Wunused-variable]"
    echo "100% tests passed, 0 tests failed out of 5"
    exit 0 ;;
  test-web) echo "em++: error: something in the browser build"; exit 2 ;;
  test-asan)
    echo "80% tests passed, 1 tests failed out of 5"
    echo
    echo "The following tests did not run:"
    printf '\t  4 - Web.Thing (Skipped)\n'
    echo
    echo "The following tests FAILED:"
    printf '\t  3 - Store.Thing (Failed)\n'
    exit 2 ;;
esac
exit 1
