#!/usr/bin/env bash
# SIGTERM on the SDL backend under Xvfb: the game and the editor, each with unsaved work and each
# with a question up, the game also while a fight shows its scene or its result window,
# must end with 0 without asking (the exit drivers say how: 3 the moment never
# came, 4 a question after the signal), as headless. Exit 77 (skipped) only when Xvfb cannot start.
# Usage: xvfb_sigterm.sh <exit driver> <moment>. Each moment is a test of its own, with a server of
# its own: every run starts a whole sanitized program, and on a loaded two-core machine the six in
# one test came near its time limit.
set -uo pipefail
driver=$1
moment=$2

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then echo "SKIP: Xvfb or xdotool is not installed"; exit 77; fi
runtime=$(mktemp -d)
source "$(dirname "$0")/../../support/xvfb_start.sh"
start_xvfb 1024x768x24 "$runtime/xvfb.log" || { echo "SKIP: Xvfb did not start"; kill "$xvfb" 2>/dev/null; rm -rf "$runtime"; exit 77; }
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
unset KRV_BACKEND
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdotool getmouselocation >/dev/null 2>&1; then echo "SKIP: Xvfb did not start"; exit 77; fi

timeout 120 "$driver" "$moment"
code=$?
echo "$(basename "$driver") $moment: $code"
[ "$code" -eq 0 ] || exit 1
