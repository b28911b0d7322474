#!/usr/bin/env bash
# Starts gatesim-gui in a real X server (Xvfb) under a small window manager
# (twm) that draws a frame, saves a screenshot of the whole screen, closes the
# window as a user would (WM_DELETE_WINDOW) and exits with the program's exit
# code.
#
#   scripts/screenshot.sh [--output PNG] [--check] [--dialogs] [PATH-TO-gatesim-gui]
#
# --output   where the screenshot goes (default docs/gatesim-gui.png)
# --check    also fail (exit 3) unless the frame is 266 x 142 at 195, 120
# --dialogs  also open the file dialog of each button, print its frame, close
#            it from its title bar, and fail (exit 3) unless every frame lies
#            wholly on the screen
# The program defaults to the default preset's build, built when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shot="$root/docs/gatesim-gui.png"
check=false
dialogs=false
gui=""
while [ $# -gt 0 ]; do
  case "$1" in
    --output) shot="$(realpath -m "$2")"; shift 2 ;;
    --check) check=true; shift ;;
    --dialogs) dialogs=true; shift ;;
    -*) echo "usage: $0 [--output PNG] [--check] [--dialogs] [PATH-TO-gatesim-gui]" >&2; exit 2 ;;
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

screen_w=480 screen_h=300
# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshot.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"

# On a busy machine the new server may not answer at once, and a twm that
# cannot open the display exits: it is started again (three times at most).
# twm makes its own windows once it manages the screen.
start_twm() {
  local twm_pid
  for _ in 1 2 3; do
    twm -display "$DISPLAY" -f "$root/scripts/screenshot.twmrc" >"$work/twm.log" 2>&1 &
    twm_pid=$!
    pids+=("$twm_pid")
    for _ in $(seq 100); do
      kill -0 "$twm_pid" 2>/dev/null || break
      xwininfo -root -children 2>/dev/null | grep -q '^ *[1-9][0-9]* child' && return 0
      sleep 0.1
    done
    kill "$twm_pid" 2>/dev/null || true
    sleep 0.5
  done
  return 1
}
start_twm || { echo "screenshot.sh: twm did not start" >&2; cat "$work/twm.log" >&2; exit 2; }

# Started in an empty folder: nothing is clicked, so nothing is written there.
(cd "$work" && exec "$gui") &
gui_pid=$!

# Waits (10 s at most) until the window manager has put a frame around a window.
wait_for_frame() {
  for _ in $(seq 100); do
    xwininfo -children -id "$1" | grep -q '^ *Parent window id: .*(the root window)' || return 0
    sleep 0.1
  done
  return 1
}

window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -1 || true)"
[ -n "$window" ] || { echo "screenshot.sh: no window named Form1 appeared" >&2; exit 2; }
wait_for_frame "$window" || { echo "screenshot.sh: twm put no frame around Form1" >&2; exit 2; }
sleep 1  # let the window paint

# The outer size and place of the window manager's frame around a window,
# as "X Y W H".
frame_of() {
  local frame
  frame="$(xwininfo -children -id "$1" | awk '/Parent window id:/ {print $4}')"
  xwininfo -id "$frame" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /Border width:/ {b=$NF}
    END {print x, y, w + 2 * b, h + 2 * b}'
}
# Clicks a window's title bar with the right button: twm closes the window.
close_from_title_bar() {
  local cx cy
  read -r cx cy < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  xdotool mousemove $((cx + 60)) $((cy - 10)) click 3
}

read -r fx fy fw fh < <(frame_of "$window")
frame_seen="${fw}x${fh} at $fx,$fy"
echo "frame: $frame_seen"

mkdir -p "$(dirname "$shot")"
timeout 20 import -display "$DISPLAY" -window root -strip "$shot"
echo "screenshot: $shot"

# Each button's dialog (the buttons' places are those of src/shell/tform1.ui),
# closed again from its title bar, which must therefore be on the screen too.
dialogs_off_screen=0
check_dialog() {
  local button="$1" y="$2" dialog dx dy dw dh
  # A click can land on the frame of the dialog closed just before, which
  # twm takes away a moment after the dialog: clicked again, up to 3 times
  # (a click on the window while a dialog is open does nothing).
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" 196 "$y" click 1
    dialog="$(timeout 5 xdotool search --sync --onlyvisible --name '^(Open|Save As)$' | head -1 || true)"
    [ -z "$dialog" ] || break
  done
  if [ -z "$dialog" ]; then
    echo "screenshot.sh: $button opened no dialog after 3 clicks" >&2
    return 1
  fi
  if ! wait_for_frame "$dialog"; then
    echo "screenshot.sh: twm put no frame around the $button dialog" >&2
    return 1
  fi
  sleep 0.5  # let it settle and paint
  read -r dx dy dw dh < <(frame_of "$dialog")
  echo "$button dialog frame: ${dw}x${dh} at $dx,$dy"
  if [ "$dx" -lt 0 ] || [ "$dy" -lt 0 ] || [ $((dx + dw)) -gt "$screen_w" ] ||
    [ $((dy + dh)) -gt "$screen_h" ]; then
    echo "screenshot.sh: the $button dialog's frame is not wholly on the ${screen_w}x${screen_h} screen" >&2
    dialogs_off_screen=$((dialogs_off_screen + 1))
  fi
  close_from_title_bar "$dialog"
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^(Open|Save As)$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "screenshot.sh: the $button dialog did not close from its title bar" >&2
  return 1
}
if $dialogs; then
  for place in "Button1 20" "Button3 44" "Button2 68"; do
    # shellcheck disable=SC2086
    check_dialog $place || { dialogs_off_screen=$((dialogs_off_screen + 1)); break; }
  done
fi

# The right button on the title bar closes the window (see screenshot.twmrc),
# clicked again if it landed on a dialog's frame that was still going away.
for _ in 1 2 3; do
  close_from_title_bar "$window" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$gui_pid" 2>/dev/null || break 2; sleep 0.1; done
done

status=0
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
[ "$dialogs_off_screen" -eq 0 ] || exit 3
exit "$status"
