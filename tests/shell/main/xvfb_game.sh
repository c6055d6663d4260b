#!/usr/bin/env bash
# Starts the game on the SDL backend under Xvfb: its main window must fill the real window; the
# real window is then enlarged and the game's desktop must follow; a second copy must end at once;
# the close box ends the game with 0. Screenshots go to the output folder. Exit 77 (skipped) only
# when Xvfb cannot start here.
set -uo pipefail
program=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*.png

for tool in Xvfb xdotool import python3; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done
source "$(dirname "$0")/../../support/xvfb_start.sh"
start_xvfb 1600x1200x24 "$out/xvfb.log" || { echo "SKIP: Xvfb did not start"; kill "$xvfb" 2>/dev/null; exit 77; }
runtime=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR=$runtime
# The game runs from a program folder of its own: links to the build's files and the game itself
# (a hard link, so that it takes that folder for its own), where the settings it writes stay.
folder="$runtime/program"
cp -rs "$(cd "$(dirname "$program")" && pwd)" "$folder" || fail "no program folder"
rm -f "$folder"/*.ini "$folder/$(basename "$program")"
ln "$program" "$folder/" 2>/dev/null || cp "$program" "$folder/"
program="$folder/$(basename "$program")"
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }

# The caption's blue must reach the right end of the picture: the main window fills the desktop.
caption_spans() {
  python3 - "$1" <<'PY'
import sys, subprocess
w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", sys.argv[1]]).split())
def pixel(x, y):
    out = subprocess.check_output(["convert", sys.argv[1], "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "-crop", "1x1+%d+%d" % (x, y), "info:"])
    return tuple(map(int, out.split()))
r, g, b = pixel(w - 120, 10)
print(w, h, (r, g, b))
sys.exit(0 if b > 100 and r < 60 and g < 60 else 1)
PY
}

unset KRV_BACKEND
# Leaks are checked too: the program must end cleanly with its real window.
ASAN_OPTIONS=detect_leaks=1 "$program" &
app=$!
window=""
# A sanitized program on a loaded machine may take its time to start and to end: the waits below
# end as soon as what they wait for is there, within a minute.
for _ in $(seq 1 600); do window=$(xdotool search --onlyvisible --name '^krv$' 2>/dev/null | head -1); [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || fail "no SDL window"
sleep 2
import -window "$window" "$out/opening.png" || fail "no screenshot"
# Clicks skip the logo, the movie and the title; then the game layout fills the real window.
filled=""
for _ in $(seq 1 20); do
  xdotool mousemove --window "$window" 512 384 click 1
  sleep 0.7
  import -window "$window" "$out/start.png" || fail "no screenshot"
  if caption_spans "$out/start.png" >/dev/null; then filled=1; break; fi
done
[ -n "$filled" ] || fail "the main window does not fill the real window after the opening"

# Enlarged (at the screen's corner, so all of it is seen): the desktop takes the new size and the
# main window follows it.
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1400 1000
for _ in $(seq 1 40); do
  sleep 0.5
  import -window "$window" "$out/enlarged.png" || fail "no screenshot"
  read -r width height < <(identify -format "%w %h" "$out/enlarged.png")
  [ "$width" -gt 1024 ] && [ "$height" -gt 768 ] && caption_spans "$out/enlarged.png" >/dev/null && break
done
[ "$width" -gt 1024 ] && [ "$height" -gt 768 ] || fail "the real window is $width x $height"
caption_spans "$out/enlarged.png" || fail "the main window did not follow the larger desktop"

echo "desktop followed the window"
# A second copy hands over and ends at once, without a window of its own: the keys stay with the
# first copy (on a display without a window manager a window that came and went would leave the
# focus with nobody).
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
focus=$(xdotool getwindowfocus 2>/dev/null)
[ -n "$focus" ] || fail "the first copy did not take the focus"
start=$(date +%s)
ASAN_OPTIONS=detect_leaks=1 timeout 20 "$program" || fail "the second copy ended with $?"
[ $(( $(date +%s) - start )) -lt 15 ] || fail "the second copy took too long"
sleep 0.5
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$focus" ] || fail "the focus left the first copy: $(xdotool getwindowfocus 2>&1)"

echo "second copy ended"
import -window "$window" "$out/after-second.png"
# The main window's close box ends the game (no game runs, so nothing is asked).
xdotool mousemove --window "$window" $((width - 12)) 10
sleep 0.2
xdotool click 1
for _ in $(seq 1 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { import -window "$window" "$out/not-closed.png"; fail "the close box did not end the game"; }
wait "$app"
code=$?
app=""
[ "$code" -eq 0 ] || fail "the game ended with $code"
echo "1 passed, 0 failed"
