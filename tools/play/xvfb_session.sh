#!/usr/bin/env bash
# Plays a program of the build by hand under Xvfb, as a player would, and takes screenshots.
#
#   tools/play/xvfb_session.sh start BIN_DIR WORK_DIR [game|mapeditor]
#       starts Xvfb (a display number of its own) and the program from a program folder of its own
#       in WORK_DIR (links to the build's files, so saves, maps and settings stay there), its window
#       moved to the screen's top-left corner
#   tools/play/xvfb_session.sh shot WORK_DIR NAME      the program's 1024 x 768 corner as WORK_DIR/NAME.png
#   tools/play/xvfb_session.sh click WORK_DIR X Y      a left click at the screen point
#   tools/play/xvfb_session.sh key WORK_DIR KEYS...    keys as xdotool names them (F12, ctrl+o)
#   tools/play/xvfb_session.sh stop WORK_DIR           SIGTERM to the program, then Xvfb; prints the program's status
#
# Every process is started with setsid and stopped by its own id only.
set -uo pipefail
command=${1:-}
case "$command" in
  start)
    bin=$(cd "$2" && pwd)
    work=$3
    program=${4:-game}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    for tool in Xvfb xdotool import; do
      command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
    done
    rm -rf "$work/program" && cp -rs "$bin" "$work/program" && rm -f "$work/program/$program"
    cp "$bin/$program" "$work/program/"
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    rm -f "$work/display"
    nohup setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    echo $! >"$work/xvfb.pid"
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    echo "$DISPLAY" >"$work/display"
    rm -f "$work/status" "$work/program.pid"
    # The shell keeps the program's id and, once it ends, its exit status.
    (cd "$work/program" && XDG_RUNTIME_DIR="$work/runtime" nohup setsid sh -c \
      "./$program >'$work/$program.log' 2>&1 & echo \$! >'$work/program.pid'; wait \$!; echo \$? >'$work/status'" \
      >/dev/null 2>&1 &)
    window=""
    for _ in $(seq 1 100); do
      window=$(xdotool search --onlyvisible --name '^krv$' 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "no window"; exit 1; }
    xdotool windowmove "$window" 0 0
    echo "$program runs on $DISPLAY"
    ;;
  shot)
    DISPLAY=$(cat "$2/display") import -window root -crop 1024x768+0+0 +repage "$2/$3.png"
    ;;
  click)
    DISPLAY=$(cat "$2/display") xdotool mousemove "$3" "$4" click 1
    ;;
  key)
    work=$2
    shift 2
    DISPLAY=$(cat "$work/display") xdotool key "$@"
    ;;
  stop)
    work=$2
    kill -TERM "$(cat "$work/program.pid")"
    for _ in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.1; done
    kill "$(cat "$work/xvfb.pid")" 2>/dev/null
    echo "the program ended with $(cat "$work/status" 2>/dev/null || echo 'no status')"
    ;;
  *)
    sed -n 2,15p "$0"
    exit 2
    ;;
esac
