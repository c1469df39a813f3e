#!/usr/bin/env bash
# Makes docs/rooms/in-room-info.png and docs/rooms/seq-room.png: writes a show of ten slides and a picture
# (build/tools/make_road_show), gives SANE a configuration that knows only its test device, and drives the
# in and seq rooms through strip-road.vs on the offscreen back end: one picture and one scan imported, the
# info panel over a pebble; the show opened, slide 2 dragged after slide 6 and slides 3 to 6 selected with
# a Shift-click. Run from the repository root after a build into build/.
set -euo pipefail
BUILD=${VORN_BUILD_DIR:-build}
ROOT=$(pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/state" "$WORK/runtime" "$WORK/sane"
"$BUILD/tools/make_road_show" "$WORK/files" 2>/dev/null
echo test > "$WORK/sane/dll.conf"
printf 'number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\ntest-picture "Color pattern"\nbr_x 80.0\nbr_y 100.0\n' \
  > "$WORK/sane/test.conf"
(cd "$WORK" && env VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_DESKTOP=1024x768 XDG_STATE_HOME="$WORK/state" \
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" SANE_CONFIG_DIR="$WORK/sane" \
  VORN_SCRIPT="$ROOT/docs/rooms/strip-road.vs" VORN_DIALOG_REPLIES="$WORK/files/lake.jpg;$WORK/files/trip.shw" \
  "$ROOT/$BUILD/vornstudio")
cp "$WORK/in-room-info.png" "$ROOT/docs/rooms/in-room-info.png"
cp "$WORK/seq-room.png" "$ROOT/docs/rooms/seq-room.png"
