#!/usr/bin/env bash
# Stands in for make in the test of scripts/test-all.sh: canned ctest output for each test target.
case "${2:-}" in
  test-normal) echo "100% tests passed, 0 tests failed out of 5"; exit 0 ;;
  test-asan)
    echo "80% tests passed, 1 tests failed out of 5"
    echo "The following tests FAILED:"
    printf '\t  3 - Store.Thing (Failed)\n'
    exit 2 ;;
esac
exit 1
