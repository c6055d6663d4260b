#!/usr/bin/env bash
# Starts the check program on the SDL backend under Xvfb, clicks its client area, opens its menu
# and its dialog with the mouse, takes a screenshot, and closes it. Exit 77 (skipped) only when
# Xvfb cannot start here.
set -uo pipefail
program=$1
out=$2
mkdir -p "$out"
report="$out/report.txt"
shot="$out/desktop.png"
rm -f "$report" "$shot"

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool is not installed"; exit 77; fi
done

source "$(dirname "$0")/../../support/xvfb_start.sh"
start_xvfb 1024x768x24 "$out/xvfb.log" || { echo "SKIP: Xvfb did not start"; cat "$out/xvfb.log"; kill "$xvfb" 2>/dev/null; exit 77; }
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 1 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdotool getmouselocation >/dev/null 2>&1; then echo "SKIP: Xvfb did not start"; cat "$out/xvfb.log"; exit 77; fi

fail() { echo "FAIL: $*"; echo "--- report"; cat "$report" 2>/dev/null; exit 1; }
# Waits (up to 10 s) for a line of the report, written after the mark, to match.
mark=0
set_mark() { mark=$(wc -l <"$report"); }
wait_for() {
  for _ in $(seq 1 200); do tail -n +$((mark + 1)) "$report" 2>/dev/null | grep -q -- "$1" && return 0; sleep 0.05; done
  fail "no '$1' in the report"
}
field() { grep -- "^$1" "$report" | tail -1 | cut -d' ' -f"$2"; }

unset KRV_BACKEND
ASAN_OPTIONS=detect_leaks=0 "$program" "$report" &
app=$!
wait_for '^ready'
window=$(xdotool search --sync --onlyvisible --name '^krv$' | head -1)
[ -n "$window" ] || fail "no SDL window"
click() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.1; xdotool click 1; }

# A click in the client area changes the window's state.
set_mark
click "$(field client 2)" "$(field client 3)"
wait_for '^clicks 1'

# The menu bar opens its popup with a click; the first item opens the dialog.
set_mark
click "$(field menubar 2)" "$(field menubar 3)"
wait_for '^popup-item 0'
set_mark
click "$(field 'popup-item 0' 3)" "$(field 'popup-item 0' 4)"
wait_for '^command 1001'
wait_for '^dialog shown'
sleep 0.3
import -window root "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# A click on the dialog closes it; the frame's close box would too, the menu ends the program.
set_mark
click "$(field dialog-client 2)" "$(field dialog-client 3)"
wait_for '^dialog closed 1'

# A change a timer makes on a still desktop reaches the real window with no input to wake it, well
# before the slow safety refresh.
set_mark
xdotool mousemove --window "$window" "$(field client 2)" "$(field client 3)"; sleep 0.1; xdotool click 3
wait_for '^recolour-armed'
wait_for '^recoloured'
probe_x=$(field client 2); probe_y=$(( $(field client 3) + 100 ))
colour=""
for _ in $(seq 1 20); do
  import -window "$window" "$out/recolour.png" 2>/dev/null &&
    colour=$(convert "$out/recolour.png" -format "%[pixel:p{$probe_x,$probe_y}]" info: 2>/dev/null)
  case "$colour" in *"120,200,120"*) break ;; esac
  sleep 0.1
done
case "$colour" in *"120,200,120"*) ;; *) fail "the timer's change did not reach the window in 2 s (saw $colour)" ;; esac

set_mark
click "$(field menubar 2)" "$(field menubar 3)"
wait_for '^popup-item 3'
import -window root "$out/menu.png" || fail "no screenshot of the menu"
xdotool key Escape Escape

# A real window made smaller than the desktop (no window manager here to hold it to its minimum
# size) shows the whole desktop shrunk: the maximised window's close box at the desktop's right
# edge is still there, and a click on it reaches it.
set_mark
xdotool windowsize "$window" 700 500
wait_for '^display 800 600'
wait_for '^maximized'
sleep 0.3
size=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
real_w=${size%x*}; real_h=${size#*x}
# The window point that shows a desktop point, as the backend places the shrunk picture.
to_window() {
  awk -v d="$1" -v axis="$2" -v ww="$real_w" -v wh="$real_h" -v dw=800 -v dh=600 'BEGIN {
    if (ww * dh <= wh * dw) { pw = ww; ph = int(ww * dh / dw) } else { ph = wh; pw = int(wh * dw / dh) }
    if (axis == "x") print int((ww - pw) / 2) + int((d + 0.5) * pw / dw);
    else print int((wh - ph) / 2) + int((d + 0.5) * ph / dh) }'
}
import -window "$window" "$out/small.png" || fail "no screenshot of the small window"
close_x=$(to_window "$(field closebox 2)" x); close_y=$(to_window "$(field closebox 3)" y)
[ "$close_x" -lt "$real_w" ] || fail "the close box lies outside the window ($close_x of $real_w)"
click "$close_x" "$close_y"
wait_for '^close$'
wait_for '^exit'
wait "$app"
code=$?
app=""
[ "$code" -eq 0 ] || fail "the program ended with $code"
echo "1 passed, 0 failed"
