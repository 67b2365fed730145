#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test (any sanitizer report fails),
# then builds the plain configuration and runs every test there too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh

# -g1: line tables and function names are all a sanitizer report needs, and
# the build is a sixth faster on two cores than with full debug information.
build="${BUILD_DIR:-build/sanitize}"
jobs="${JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSNIFFER_SANITIZE=ON
cmake --build "$build" -j"$jobs"

runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600

# The same tests once more in the plain developer build (the one scripts/run.sh
# makes): no sanitizer slowness, so a test that leans on it shows here.
plain="${PLAIN_BUILD_DIR:-build/release}"
cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIFFER_BUILD_PERF=OFF
cmake --build "$plain" -j"$jobs"
ASAN_OPTIONS= LSAN_OPTIONS= UBSAN_OPTIONS= \
  ctest --test-dir "$plain" --output-on-failure -j"$jobs" --timeout 600 --exclude-regex '^sanitizer_'

# The data hub, the device link and the update-service link are fed and
# drained by several threads: their tests run once more under
# ThreadSanitizer (a small build of the core).
tsan="${TSAN_BUILD_DIR:-build/tsan}"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DSNIFFER_TSAN=ON -DSNIFFER_BUILD_PERF=OFF
cmake --build "$tsan" -j"$jobs" --target test_corehub test_devlink test_platform_peer test_update_link
for t in test_corehub test_devlink test_platform_peer test_update_link; do
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$tsan/bin/$t"
done
