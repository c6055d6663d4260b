#!/usr/bin/env bash
# Runs one program again and again in several copies side by side, to catch a run that hangs now and
# then with the backtraces of all its threads. A run still going after the limit gets them written to
# slow<N>.bt; if it then ends within three times the limit it counts as slow, else its backtraces are
# taken again (hang<N>.bt) and it is killed. Each copy has its own working, temporary and runtime
# folder; each run's output goes to log<N> there.
#   scripts/catch_hang.sh <copies> <repeats> <limit seconds> <program> [arguments...]
# Prints the folder, a line per slow or hung run and the counts; exits 1 when any run failed or hung.
set -uo pipefail
if (($# < 4)); then
  echo "usage: $0 <copies> <repeats> <limit seconds> <program> [arguments...]" >&2
  exit 2
fi
copies=$1 repeats=$2 limit=$3
program=$(realpath "$4")
shift 4
command -v gdb >/dev/null || echo "gdb is missing: no backtraces will be taken" >&2
out=$(mktemp -d "${TMPDIR:-/tmp}/catch_hang.XXXXXX")
echo "folder: $out"

backtraces() {
  gdb -p "$1" -batch -ex 'set pagination off' -ex 'info threads' -ex 'thread apply all bt' >"$2" 2>&1
}

copy() {
  local index=$1
  shift
  local dir="$out/$index"
  mkdir -p "$dir/tmp" "$dir/run"
  chmod 700 "$dir/run"
  for ((r = 0; r < repeats; ++r)); do
    (cd "$dir" && TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/run" KRV_BACKEND=headless \
       ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
       exec "$program" "$@") >"$dir/log$r" 2>&1 &
    local pid=$! start=$SECONDS
    while kill -0 "$pid" 2>/dev/null && ((SECONDS - start < limit)); do sleep 1; done
    local verdict=""
    if kill -0 "$pid" 2>/dev/null; then
      backtraces "$pid" "$dir/slow$r.bt"
      while kill -0 "$pid" 2>/dev/null && ((SECONDS - start < 3 * limit)); do sleep 1; done
      if kill -0 "$pid" 2>/dev/null; then
        backtraces "$pid" "$dir/hang$r.bt"
        kill -9 "$pid"
        verdict=hang
      else
        verdict=slow
      fi
    fi
    wait "$pid"
    local rc=$?
    echo "copy $index run $r: exit $rc after $((SECONDS - start)) s${verdict:+ $verdict}" >>"$out/runs"
    [[ -n $verdict ]] && echo "copy $index run $r: $verdict, backtraces in $dir/${verdict}$r.bt (exit $rc)"
  done
}

for ((c = 0; c < copies; ++c)); do copy "$c" "$@" & done
wait
runs=$(wc -l <"$out/runs")
failed=$(grep -vc 'exit 0 ' "$out/runs")
hung=$(grep -c ' hang$' "$out/runs")
slow=$(grep -c ' slow$' "$out/runs")
echo "$runs runs: $failed failed ($hung hung), $slow slow"
((failed == 0))
