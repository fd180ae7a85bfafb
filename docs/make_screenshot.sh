#!/usr/bin/env bash
# Makes docs/main-window.png: the main window with the worked example's
# two-class model calculated, as a person would see it, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages
ensure_packages xvfb xauth xdotool imagemagick
build_tarnex build >/dev/null

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  ./build/bin/tarnex & app=$!
  sleep 1.5
  xdotool mousemove 400 30 click 1          # dismiss the About window
  sleep 0.7
  xdotool mousemove 185 240 click 1         # the N field
  xdotool type --delay 40 1377
  for value in 2 32062 .747; do
    xdotool key Tab
    xdotool type --delay 40 "$value"
  done
  xdotool mousemove 80 467 click 1          # Calculate
  sleep 0.5
  import -window root /tmp/tarnex-screen.png
  kill $app
'
# No window manager draws frames here: the window is what is not black.
convert /tmp/tarnex-screen.png -trim +repage docs/main-window.png
rm -f /tmp/tarnex-screen.png
echo "wrote docs/main-window.png"
