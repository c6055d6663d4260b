#!/usr/bin/env bash
# Runs a test program under an Xvfb of its own: xvfb_gtest.sh <program> [its arguments]. The
# program's status is the test's; exit 77 (skipped) only when Xvfb cannot start here.
set -uo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
runtime=$(mktemp -d)
source "$(dirname "$0")/../../support/xvfb_start.sh"
start_xvfb 640x480x24 "$runtime/xvfb.log" || { echo "SKIP: Xvfb did not start"; cat "$runtime/xvfb.log"; kill "$xvfb" 2>/dev/null; rm -rf "$runtime"; exit 77; }
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
unset WAYLAND_DISPLAY
"$@"
