#!/usr/bin/env bash
# Makes docs/models-window.png: the Models window holding the worked example's
# four models, calculated one by one in the main window as a person would,
# under a virtual display and with settings of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages
ensure_packages xvfb xauth xdotool imagemagick
build_tarnex build >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  set -euo pipefail
  ./build/bin/tarnex & app=$!
  sleep 1.5
  xdotool mousemove 400 30 click 1          # dismiss the About window
  sleep 0.7
  for model in "1 32374 1.00" "2 32062 .747" "3 31892 .774" "4 31832 .794"; do
    set -- $model
    xdotool mousemove 520 467 click 1       # Clear
    xdotool mousemove 185 240 click 1       # the N field
    xdotool type --delay 20 1377
    for value in "$1" "$2" "$3"; do
      xdotool key Tab
      xdotool type --delay 20 "$value"
    done
    xdotool mousemove 80 467 click 1        # Calculate
    sleep 0.2
  done
  xdotool key ctrl+shift+m
  sleep 1
  import -window "$(xdotool search --name "^Models$" | head -1)" /tmp/tarnex-models.png
  kill $app
'
cp /tmp/tarnex-models.png docs/models-window.png
rm -f /tmp/tarnex-models.png
echo "wrote docs/models-window.png"
