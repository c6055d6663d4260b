#!/bin/bash
# A network game in which the host and the player of side 1 made an alliance is saved by the host
# and resumed by the same three machines (play_machines.sh). The minute of a side's last alliance
# procedure is each machine's own: after the resume the player of side 1 keeps the minute of its
# procedure with the host's side, and the player of side 2, who never took part in one, has none
# (with the host's times it was told a procedure with side 1 had already been made).
# Usage: resumed_alliance_times.sh <build folder> <scratch folder>
# The run's files go to a new folder beside the scratch folder's name (another run of the test in the
# same build may be going on), kept when the test fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
mkdir -p "$(dirname "$2")"
scratch=$(mktemp -d "$2.XXXXXX")
removeUnlessFailed() {
  local status=$?
  if [ "$status" = 0 ]; then rm -rf "$scratch"; else echo "the machines' files are kept in $scratch"; fi
}
trap removeUnlessFailed EXIT
saved=$scratch/allied.rkn
# The two games wait as long as their machines move (see play_machines.sh), up to ten minutes
# together, within the test's own limit (in the CMakeLists), which bounds the closes too.
deadline=$(($(date +%s) + 600))
bash "$here/play_machines.sh" "$build" "$scratch/first" 9 "ally=3,save=$saved" "$deadline" >/dev/null
[ -s "$saved" ] || { echo "the host saved no game"; exit 1; }
# The resumed game plays on to minute 12, and at least three minutes past the host's last minute
# before it saved: a loaded machine stops minutes after its stop minute, and a resumed game that
# starts past its own would play no minute at all.
last=$(tail -n 1 "$scratch/first/host.times" | cut -d' ' -f1)
second_stop=$((last + 3 > 12 ? last + 3 : 12))
bash "$here/play_machines.sh" "$build" "$scratch/second" "$second_stop" "resume=$saved" "$deadline" >/dev/null
host=$(cat "$scratch/second/host.alliance-times")
made=$(echo "$host" | cut -d' ' -f2)
[ "$(cat "$scratch/first/host.alliance-times")" = "$host" ] || { echo "the host's times changed: $host"; exit 1; }
[ "$made" -ge 3 ] || { echo "no alliance was made: $host"; exit 1; }
none="-1 -1 -1 -1 -1 -1 -1 -1 "
failed=0
for name in alpha beta; do
  side=$(cut -c1 "$scratch/second/$name.reached")
  times=$(cat "$scratch/second/$name.alliance-times")
  if [ "$side" = 1 ]; then expected="$made -1 -1 -1 -1 -1 -1 -1 "; else expected=$none; fi
  if [ "$times" != "$expected" ]; then
    echo "$name (side $side): alliance times \"$times\", expected \"$expected\" (host \"$host\")"
    failed=1
  fi
done
exit $failed
