#!/usr/bin/env bash
# Builds everything and runs every test headless.
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$("$root/scripts/setup.sh" "$@" | tail -n 1)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# Unit tests share the cores; the end-to-end cases mostly wait for the program's real minutes,
# each on its own X display, so they run side by side afterwards.
ctest --output-on-failure -j"$(nproc)" -E '^e2e_'
e2e_count="$(ctest -N -R '^e2e_' | grep -c 'Test *#' || true)"
if ((e2e_count > 0)); then
    ctest --output-on-failure -j"$e2e_count" -R '^e2e_'
fi
