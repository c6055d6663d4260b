#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. Run as root from anywhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so clones and worktrees in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZE=ON
cmake --build "$build"
# One test per core: the tests that drive the programs run their clocks in real time, and more tests
# than cores only makes each wait longer (on 2 cores of a busy machine, `taskset -c 6,7 ctest -j2`, the
# whole run took 20 minutes).
# Every test has its own time limit (300 s, set where it is declared); --timeout is the backstop for
# any without one.
jobs=$(nproc)
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600
