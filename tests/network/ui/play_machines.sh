#!/bin/bash
# Plays a network game of three machines (a host and two clients, each a process of the network
# dialog tests) over loopback for measuring, e.g. on the full map. Each machine writes into the
# folder its digest (<name>.digests) and its wall-clock time, tick-batch size and fingerprint
# (<name>.times) at every game minute; equal digests mean the minutes stayed in lockstep. Battle scenes and map
# animations are off, as they pace the game thread by the wall clock.
# Usage: play_machines.sh <build folder> <output folder> <stop minute> <host game options>
#   host game options, joined by commas: map=<.krm>, resume=<.rkn>, orders=<count>, save=<.rkn>
# Example: play_machines.sh build-rel /tmp/play 10 map=/tmp/full.krm
# The machines end when <output folder>/stop exists.
set -eu
build=$(cd "$1" && pwd)
folder=$2
stop=$3
game=$4
rm -rf "$folder"
mkdir -p "$folder"
start() {
  mkdir -p "$folder/$2-run"
  KRV_TEST_PROCESS_DIR="$folder/$2-run" KRV_NETUI_QUIET=1 KRV_NETUI_MACHINE="$1 $2 $folder -1 $stop $3" \
    "$build/tests/network_ui_tests" --gtest_filter=NetDialogs.Machine >"$folder/$2.log" 2>&1 &
  echo $! >"$folder/$2.pid"
}
start host host "$game"
start client alpha -
start client beta -
while [ ! -s "$folder/host.times" ] || [ "$(tail -n 1 "$folder/host.times" | cut -d' ' -f1)" -lt "$stop" ]; do sleep 2; done
for name in alpha beta; do
  while [ ! -s "$folder/$name.times" ] || [ "$(tail -n 1 "$folder/$name.times" | cut -d' ' -f1)" -lt "$stop" ]; do sleep 2; done
done
for name in host alpha beta; do echo "$name ms per minute: $(awk '{printf "%s ", $2}' "$folder/$name.times")"; done
echo "tick batch bytes: $(awk '{printf "%s ", $5}' "$folder/host.times")"
if cmp -s "$folder/host.digests" "$folder/alpha.digests" && cmp -s "$folder/host.digests" "$folder/beta.digests"; then
  echo "every minute's digest equal on the three machines"
else
  echo "the digests differ"
fi
# Each machine reports what it reached once its play is over (the host after saving the game it was
# asked to save): none is told to stop before, or the others' leaving would meet the host's save.
for name in host alpha beta; do
  while [ ! -s "$folder/$name.reached" ]; do sleep 1; done
done
touch "$folder/stop"
for name in host alpha beta; do wait "$(cat "$folder/$name.pid")" 2>/dev/null || true; done
