#!/usr/bin/env bash
# Runs one test binary's filtered tests in several copies side by side, each copy repeating them, to
# bring out a failure that comes now and then. Each copy has its own working, temporary and runtime
# folder, so the copies share nothing but the build's program folder (as ctest's processes do).
#   scripts/repeat_test.sh <test binary> <gtest filter> [copies=8] [repeats=5] [seconds per copy=600]
# Prints one line per copy (exit status, failed test names) and the folder holding each copy's log;
# exits 1 when any copy failed or timed out.
set -uo pipefail
binary=$(realpath "$1")
filter=$2
copies=${3:-8}
repeats=${4:-5}
allowed=${5:-600}
out=$(mktemp -d "${TMPDIR:-/tmp}/repeat_test.XXXXXX")
for ((i = 0; i < copies; ++i)); do
  dir="$out/$i"
  mkdir -p "$dir/tmp" "$dir/run"
  chmod 700 "$dir/run"
  (cd "$dir" && TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/run" KRV_BACKEND=headless \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
     timeout -k 10 "$allowed" "$binary" --gtest_filter="$filter" --gtest_repeat="$repeats" >log 2>&1
   echo $? >rc) &
done
wait
failed=0
for ((i = 0; i < copies; ++i)); do
  rc=$(cat "$out/$i/rc")
  names=$(grep -o '^\[  FAILED  \] [A-Za-z0-9_/]*\.[A-Za-z0-9_./]*' "$out/$i/log" | sort -u | sed 's/.*\] //' | tr '\n' ' ')
  [[ $rc == 124 || $rc == 137 ]] && names="timed out $names"
  echo "copy $i: exit $rc $names"
  [[ $rc != 0 ]] && failed=1
done
echo "logs: $out"
exit $failed
