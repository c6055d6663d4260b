# Sourced by the scripts that run a program under Xvfb. start_xvfb <screen> <log file> starts Xvfb on
# a display number it picks itself, free of any other X server and of other copies of these scripts
# starting at the same moment (a number chosen by looking for free ones could be taken by another
# between the look and the start). Sets DISPLAY and xvfb (its process id); fails when no server
# came up within ten seconds.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >"$2" 2>&1 &
  xvfb=$!
  local number=""
  for _ in $(seq 1 100); do
    number=$(head -n 1 "$number_file")
    [ -n "$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
}
