#!/usr/bin/env bash
# Starts gatesim-gui in a real X server (Xvfb) under a small window manager
# (twm) that draws a frame, saves a screenshot of the whole screen, closes the
# window as a user would (WM_DELETE_WINDOW) and exits with the program's exit
# code.
#
#   scripts/screenshot.sh [--output PNG] [--check] [PATH-TO-gatesim-gui]
#
# --output  where the screenshot goes (default docs/gatesim-gui.png)
# --check   also fail (exit 3) unless the frame is 266 x 142 at 195, 120
# The program defaults to the default preset's build, built when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shot="$root/docs/gatesim-gui.png"
check=false
gui=""
while [ $# -gt 0 ]; do
  case "$1" in
    --output) shot="$(realpath -m "$2")"; shift 2 ;;
    --check) check=true; shift ;;
    -*) echo "usage: $0 [--output PNG] [--check] [PATH-TO-gatesim-gui]" >&2; exit 2 ;;
    *) gui="$(realpath -m "$1")"; shift ;;
  esac
done
if [ -z "$gui" ]; then
  gui="$root/build/default/src/shell/gatesim-gui"
  if [ ! -x "$gui" ]; then
    (cd "$root" && cmake --preset default >/dev/null &&
      cmake --build --preset default -j2 --target gatesim-gui >/dev/null)
  fi
fi
[ -x "$gui" ] || { echo "screenshot.sh: $gui is not a program" >&2; exit 2; }
for tool in Xvfb twm xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 480x300x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshot.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"

twm -display "$DISPLAY" -f "$root/scripts/screenshot.twmrc" >/dev/null 2>&1 &
pids+=($!)
# twm makes its own windows once it manages the screen.
for _ in $(seq 100); do
  xwininfo -root -children | grep -q '^ *[1-9][0-9]* child' && break
  sleep 0.05
done

# Started in an empty folder: nothing is clicked, so nothing is written there.
(cd "$work" && exec "$gui") &
gui_pid=$!

window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -1 || true)"
[ -n "$window" ] || { echo "screenshot.sh: no window named Form1 appeared" >&2; exit 2; }
sleep 1  # let the window paint

frame="$(xwininfo -children -id "$window" | awk '/Parent window id:/ {print $4}')"
read -r fx fy fw fh fb < <(xwininfo -id "$frame" | awk '
  /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} /Border width:/ {b=$NF}
  END {print x, y, w, h, b}')
frame_seen="$((fw + 2 * fb))x$((fh + 2 * fb)) at $fx,$fy"
echo "frame: $frame_seen"

mkdir -p "$(dirname "$shot")"
import -display "$DISPLAY" -window root -strip "$shot"
echo "screenshot: $shot"

# The right button on the title bar closes the window (see screenshot.twmrc).
read -r cx cy < <(xwininfo -id "$window" | awk '
  /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((cx + 60)) $((cy - 10)) click 3

status=0
for _ in $(seq 100); do kill -0 "$gui_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$gui_pid" 2>/dev/null; then
  echo "screenshot.sh: the window did not close" >&2
  kill "$gui_pid"
fi
wait "$gui_pid" || status=$?
echo "gatesim-gui exited with $status"
if $check && [ "$frame_seen" != "266x142 at 195,120" ]; then
  echo "screenshot.sh: expected the frame 266x142 at 195,120" >&2
  exit 3
fi
exit "$status"
