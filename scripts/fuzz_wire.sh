#!/usr/bin/env bash
# Runs the message and media fuzz targets of a fuzzing build, two at a time, each for a while.
#   scripts/fuzz_wire.sh <fuzz build folder> <work folder> [seconds per target=600] [targets...]
# The first corpus of the message targets comes from the build's wire_seeds; the media targets start
# from the pictures, sounds and tunes a build generated into its program folder: the fuzzing
# build's own (build its sounds target first), or the folder named by KRV_MEDIA_BIN (the picture
# tools do not build with clang). Each target's corpus, findings and log go to
# <work folder>/<target>; the last line of each log says how many inputs it ran.
set -uo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
seconds=${3:-600}
shift $(($# >= 3 ? 3 : $#))
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(net_session_hub net_session_member net_chat net_rules net_pool net_orders net_alliance net_surrender
           net_map_transfer net_save_transfer media_bmp media_wave media_midi)
fi
mkdir -p "$work/seeds"
"$build/fuzz/wire_seeds" "$work/seeds" || exit 1
mkdir -p "$work/seeds/media_bmp" "$work/seeds/media_wave" "$work/seeds/media_midi"
media=("$build/bin" ${KRV_MEDIA_BIN:-})
find "${media[@]}" -iname '*.bmp' -size -64k | head -40 | xargs -r cp -t "$work/seeds/media_bmp"
find "${media[@]}" -iname '*.wav' -size -64k | head -40 | xargs -r cp -t "$work/seeds/media_wave"
find "${media[@]}" -iname '*.mid' | head -20 | xargs -r cp -t "$work/seeds/media_midi"

run() {
  local target=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp" "$dir/run"
  chmod 700 "$dir/run"
  [[ -d "$work/seeds/$target" ]] && cp -n "$work/seeds/$target"/* "$dir/corpus/" 2>/dev/null
  (cd "$dir" && TMPDIR="$dir/tmp" XDG_RUNTIME_DIR="$dir/run" KRV_BACKEND=headless \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
     "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1)
  echo "$target: exit $? $(grep -Eo '#[0-9]+' "$dir/log" | tail -1) inputs, $(ls "$dir/findings" | wc -l) findings"
}

for ((i = 0; i < ${#targets[@]}; i += 2)); do
  run "${targets[i]}" &
  ((i + 1 < ${#targets[@]})) && run "${targets[i + 1]}" &
  wait
done
