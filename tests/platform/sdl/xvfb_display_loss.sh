#!/usr/bin/env bash
# The X server going away under the programs on the SDL backend: the editor and the game each
# start under a private Xvfb, show their first drawn window, and the Xvfb is killed. Each must end
# by itself with a non-zero status and a line saying why, without an abort ("terminate called")
# and without a sanitizer report. A display that cannot be reached at all (the killed one) must
# end the program the same way, promptly, instead of leaving it running where nobody sees it.
# Exit 77 (skipped) only when Xvfb cannot start here.
set -uo pipefail
editor=$1
game=$2

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
source "$(dirname "$0")/../../support/xvfb_start.sh"
runtime=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
unset KRV_BACKEND WAYLAND_DISPLAY
status=0
fail() { echo "FAIL: $*"; status=1; }

# A program folder of its own (links to the build's files, the program hard-linked), so that the
# settings a run writes stay out of the build.
folder_of() {
  local folder="$runtime/$(basename "$1")-folder"
  cp -rs "$(cd "$(dirname "$1")" && pwd)" "$folder" || return 1
  rm -f "$folder"/*.ini "$folder/$(basename "$1")"
  ln "$1" "$folder/" 2>/dev/null || cp "$1" "$folder/"
  echo "$folder/$(basename "$1")"
}

# Waits (up to 60 s) for the program to end; sets code, 124 when it did not.
wait_end() {
  code=124
  for _ in $(seq 1 600); do
    if ! kill -0 "$app" 2>/dev/null; then
      wait "$app"
      code=$?
      app=""
      return
    fi
    sleep 0.1
  done
}

# The stderr of a run must say why it ended and hold no abort and no sanitizer report.
check_ending() {
  local name=$1 expected=$2 err=$3
  echo "$name: exit $code"
  [ "$code" -ne 0 ] && [ "$code" -ne 124 ] && [ "$code" -lt 128 ] || fail "$name: exit $code, not an error status"
  grep -q -- "$expected" "$err" || fail "$name: no '$expected' on stderr"
  if grep -E -q "terminate called|AddressSanitizer|LeakSanitizer|runtime error:" "$err"; then
    fail "$name: aborted or a sanitizer spoke"
    tail -n 40 "$err"
  fi
}

lose_display() {
  local program=$1 name=$2
  start_xvfb 1024x768x24 "$runtime/xvfb-$name.log" || { echo "SKIP: Xvfb did not start"; exit 77; }
  local frame="$runtime/$name-frame.txt" err="$runtime/$name-stderr.txt"
  KRV_FIRST_FRAME_FILE=$frame "$program" >/dev/null 2>"$err" &
  app=$!
  for _ in $(seq 1 600); do
    grep -q '^first-frame ' "$frame" 2>/dev/null && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^first-frame ' "$frame" 2>/dev/null; then
    fail "$name: no first frame"
    tail -n 20 "$err"
    return
  fi
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=""
  wait_end
  check_ending "$name after the X server went away" "connection to the display was lost" "$err"
}

editor=$(folder_of "$editor") || { echo "FAIL: no program folder"; exit 1; }
game=$(folder_of "$game") || { echo "FAIL: no program folder"; exit 1; }
lose_display "$editor" editor
lose_display "$game" game

# A display no server answers. Not the number of the server just stopped: another test's Xvfb,
# started meanwhile, takes the lowest free number and may answer there.
export DISPLAY=":4095"
err="$runtime/unreachable-stderr.txt"
"$editor" >/dev/null 2>"$err" &
app=$!
wait_end
check_ending "editor with an unreachable display" "The display cannot be opened" "$err"
exit $status
