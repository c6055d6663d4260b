#!/usr/bin/env bash
# The map editor on the SDL backend under Xvfb takes its underlay from a picture another program
# holds on the desktop's clipboard: with a PNG there 下絵を貼り付ける is offered and the real window
# shows the picture (its top half above, its bottom half below); with text only it is grayed; an
# owner that never answers grays it within the time limit and a paste then changes nothing; a PNG
# that is no picture is refused in a notice and the underlay stays.
# Usage: xvfb_clipboard.sh <driver> <owner program> <output folder>. Exit 77 (skipped) only when
# Xvfb cannot start here.
set -uo pipefail
driver=$1
owner=$2
out=$3

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
mkdir -p "$out"
report="$out/report.txt"
rm -f "$report" "$report.go" "$out"/*.png
runtime=$(mktemp -d)
source "$(dirname "$0")/../../support/xvfb_start.sh"
start_xvfb 1024x768x24 "$runtime/xvfb.log" || { echo "SKIP: Xvfb did not start"; cat "$runtime/xvfb.log"; kill "$xvfb" 2>/dev/null; rm -rf "$runtime"; exit 77; }
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
unset KRV_BACKEND WAYLAND_DISPLAY
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdotool getmouselocation >/dev/null 2>&1; then echo "SKIP: Xvfb did not start"; exit 77; fi

fail() { echo "FAIL: $*"; echo "--- report"; cat "$report" 2>/dev/null; exit 1; }
# Waits (up to 120 s: a sanitized editor starts slowly on a loaded machine) for a report line.
wait_for() {
  for _ in $(seq 1 1200); do
    grep -q -- "$1" "$report" 2>/dev/null && return 0
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  fail "no '$1' in the report"
}
field() { grep -- "^$1" "$report" | tail -1 | cut -d' ' -f"$2"; }
expect() { [ "$(field "$1" "$2")" = "$3" ] || fail "'$1' field $2 is '$(field "$1" "$2")', not '$3'"; }

ASAN_OPTIONS=detect_leaks=0 "$driver" "$report" "$owner" "$runtime" >"$out/stdout.txt" 2>"$out/stderr.txt" &
app=$!

# A PNG on the clipboard: offered, chosen, shown in the real window.
wait_for '^probes'
expect 'owner png' 3 1
expect 'menu png' 3 1
expect 'underlay png' 3 1
grep -q '^probe-outside' "$report" && fail "a probe lies outside the map window"
window=$(xdotool search --onlyvisible --name '^krv$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no SDL window"
shown=""
for _ in $(seq 1 50); do
  import -window "$window" "$out/underlay.png" 2>/dev/null || { sleep 0.1; continue; }
  shown=yes
  while read -r _ x y colour; do
    pixel=$(convert "$out/underlay.png" -format "%[pixel:p{$x,$y}]" info: 2>/dev/null)
    case "$pixel" in *"($colour)"*) ;; *) shown=""; seen="$pixel at $x,$y, not $colour" ;; esac
  done < <(grep '^probe ' "$report")
  [ -n "$shown" ] && break
  sleep 0.2
done
[ -n "$shown" ] || fail "the window does not show the picture: $seen"
echo "screenshot: $out/underlay.png"
touch "$report.go"

# Text only: grayed.
wait_for '^menu text'
expect 'owner text' 3 1
expect 'menu text' 3 0

# An owner that never answers: grayed within the time limit (two seconds, and the rest for a loaded
# machine), asked again once at each opening of the menu, and a paste changes nothing and says
# nothing.
wait_for '^paste silent'
expect 'owner silent' 3 1
expect 'menu silent' 3 0
[ "$(field 'menu silent' 4)" -lt 10000 ] || fail "the menu took $(field 'menu silent' 4) ms to open"
expect 'menu silent-again' 3 0
[ "$(field 'menu silent-again' 4)" -lt 10000 ] || fail "the menu took $(field 'menu silent-again' 4) ms to open"
expect 'asked silent' 3 2
[ "$(field 'paste silent' 3)" -lt 10000 ] || fail "the paste took $(field 'paste silent' 3) ms"
expect 'paste silent' 4 1
expect 'paste silent' 5 0

# A PNG that is no picture: offered, refused in a notice; the underlay stays.
wait_for '^done'
expect 'owner bad' 3 1
expect 'menu bad' 3 1
expect 'refusal-box' 2 1
expect 'refusal-text' 2 1
expect 'underlay kept' 3 1

for _ in $(seq 1 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the editor did not end"
wait "$app"
code=$?
app=""
[ "$code" -eq 0 ] || { tail -n 30 "$out/stderr.txt"; fail "the editor ended with $code"; }
if grep -E -q "AddressSanitizer|runtime error:" "$out/stderr.txt"; then tail -n 40 "$out/stderr.txt"; fail "a sanitizer spoke"; fi
cat "$report"
echo "1 passed, 0 failed"
