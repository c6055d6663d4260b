#!/bin/bash
# Plays a network game of three machines (a host and two clients, each a process of the network
# dialog tests) over loopback for measuring, e.g. on the full map. Each machine writes into the
# folder the digest of its whole world (<name>.digests) and its wall-clock time, tick-batch size and
# fingerprint (<name>.times) at every game minute; equal digests mean the minutes stayed in lockstep.
# With states=<count> among the options of every machine, each also writes its world every that many
# minutes (<name>.state<minute>.*), and when the digests differ the records that differ are listed.
# Battle scenes and map animations are off, as they pace the game thread by the wall clock.
# Usage: play_machines.sh <build folder> <output folder> <stop minute> <host game options> [<deadline>] [<client options>]
#   host game options, joined by commas: map=<.krm>, resume=<.rkn>, orders=<count>, save=<.rkn>, states=<count>
#   deadline: seconds since the epoch by which every machine must have got there (none when left out
#   or -)
#   client options, joined by commas: states=<count> (- or left out: none)
# Example: play_machines.sh build-rel /tmp/play 10 map=/tmp/full.krm,states=5 - states=5
# The machines end when <output folder>/stop exists. Fails (status 1, the machines' states on standard
# error) when a machine ended before it got there, when none moved for two minutes, past the
# deadline, or when a machine did not end cleanly once told to stop.
set -eu
build=$(cd "$1" && pwd)
folder=$2
stop=$3
game=$4
deadline=${5:-}
[ "$deadline" = - ] && deadline=""
clients=${6:--}
# Sanitized machines on a loaded two-core machine are several times slower than alone but keep
# moving; two minutes without a change anywhere is a hang. A close takes about a second alone.
stall_allowed=120
close_allowed=60
rm -rf "$folder"
mkdir -p "$folder"
declare -A pids
start() {
  mkdir -p "$folder/$2-run"
  KRV_TEST_PROCESS_DIR="$folder/$2-run" KRV_NETUI_QUIET=1 KRV_NETUI_MACHINE="$1 $2 $folder -1 $stop $3" \
    "$build/tests/network_ui_tests" --gtest_filter=NetDialogs.Machine >"$folder/$2.log" 2>&1 &
  pids[$2]=$!
}
# Whether the process still runs (a child that has ended stays a zombie until it is waited for).
# The waits below poll with shell builtins only: forks every fraction of a second cost the loaded
# machine the time its machines need.
running() {
  local state=""
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null && [ "$state" != Z ]
}
fail() {
  echo "play_machines: $1" >&2
  for name in host alpha beta; do
    echo "  $name: $(cat "$folder/$name.status" 2>/dev/null || echo "no status")" >&2
  done
  for name in host alpha beta; do kill -9 "${pids[$name]}" 2>/dev/null || true; done
  exit 1
}
# What the machines have shown: each file with its size (digests and times grow a line a minute)
# and where each machine says it stands. Any change is progress.
progress_mark() {
  find "$folder" -maxdepth 1 -type f ! -name '*.part' -printf '%f %s\n' | sort
  cat "$folder"/*.status 2>/dev/null || true
}
minute_reached() {
  local line="" last=""
  [ -s "$folder/$1.times" ] || return 1
  while read -r line; do last=$line; done <"$folder/$1.times"
  [ -n "$last" ] && [ "${last%% *}" -ge "$stop" ]
}
# Waits until the command given succeeds while the machines get on; progress is looked at every
# few seconds.
wait_for() {
  local mark seen moved=$EPOCHSECONDS looked=$EPOCHSECONDS
  mark=$(progress_mark)
  until "$@"; do
    if [ -n "$deadline" ] && [ "$EPOCHSECONDS" -gt "$deadline" ]; then fail "the machines still moved at the deadline"; fi
    for name in host alpha beta; do
      if ! running "${pids[$name]}" && [ ! -s "$folder/$name.reached" ]; then
        fail "$name ended before it got there; the end of its output: $(tail -n 5 "$folder/$name.log")"
      fi
    done
    if [ $((EPOCHSECONDS - looked)) -ge 5 ]; then
      looked=$EPOCHSECONDS
      seen=$(progress_mark)
      if [ "$seen" != "$mark" ]; then
        mark=$seen
        moved=$EPOCHSECONDS
      elif [ $((EPOCHSECONDS - moved)) -gt "$stall_allowed" ]; then
        fail "no machine moved for $stall_allowed s"
      fi
    fi
    sleep 0.25
  done
}
every_minute_reached() { minute_reached host && minute_reached alpha && minute_reached beta; }
every_end_reported() { [ -s "$folder/host.reached" ] && [ -s "$folder/alpha.reached" ] && [ -s "$folder/beta.reached" ]; }
start host host "$game"
start client alpha "$clients"
start client beta "$clients"
wait_for every_minute_reached
for name in host alpha beta; do echo "$name ms per minute: $(awk '{printf "%s ", $2}' "$folder/$name.times")"; done
echo "tick batch bytes: $(awk '{printf "%s ", $5}' "$folder/host.times")"
if cmp -s "$folder/host.digests" "$folder/alpha.digests" && cmp -s "$folder/host.digests" "$folder/beta.digests"; then
  echo "every minute's digest equal on the three machines"
else
  echo "the digests differ"
  if compgen -G "$folder/host.state*.rkn" >/dev/null; then
    for name in alpha beta; do
      KRV_NETUI_COMPARE="$folder host $name" "$build/tests/network_ui_tests" --gtest_filter=NetDialogs.CompareStates \
        --gtest_brief=1 2>&1 | grep -a -e "hold different" -e "^  [a-z]" || true
    done
  fi
fi
# Each machine reports what it reached once its play is over (the host after saving the game it was
# asked to save): none is told to stop before, or the others' leaving would meet the host's save.
wait_for every_end_reported
touch "$folder/stop"
close_deadline=$((EPOCHSECONDS + close_allowed))
clean=1
for name in host alpha beta; do
  pid=${pids[$name]}
  while running "$pid" && [ "$EPOCHSECONDS" -le "$close_deadline" ]; do sleep 0.25; done
  if running "$pid"; then
    kill -9 "$pid"
    echo "play_machines: $name did not end within $close_allowed s: $(cat "$folder/$name.status" 2>/dev/null)" >&2
    clean=0
  fi
  code=0
  wait "$pid" || code=$?
  if [ "$code" != 0 ]; then
    echo "play_machines: $name ended with status $code; the end of its output: $(tail -n 5 "$folder/$name.log")" >&2
    clean=0
  fi
done
[ "$clean" = 1 ]
