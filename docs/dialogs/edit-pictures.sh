#!/usr/bin/env bash
# Makes docs/dialogs/palette-backgrounds.png and docs/dialogs/palette-templates.png (the text effects
# dialog's palette, a cell under the pointer) and docs/rooms/animate-room.png (the room after the first
# red dot's favourite was applied to the second slide) by driving the program along
# docs/dialogs/edit-road.vs on a show the engine's own save writes. Run from the repository root after a
# build (BUILD, default build).
set -euo pipefail
BUILD=$(realpath "${BUILD:-build}")
HERE=$(realpath "$(dirname "$0")")
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/state" "$RUN/runtime" "$RUN/data"
"$BUILD/tests/vorn_animate_show" "$RUN/trip.sas"
(cd "$RUN" && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$HERE/edit-road.vs" \
  VORN_DIALOG_REPLIES="$RUN/trip.sas" XDG_STATE_HOME="$RUN/state" XDG_RUNTIME_DIR="$RUN/runtime" \
  XDG_DATA_HOME="$RUN/data" "$BUILD/vornstudio" 2>"$RUN/stderr.txt")
cp "$RUN/palette-backgrounds.png" "$RUN/palette-templates.png" "$HERE/"
cp "$RUN/animate-room.png" "$HERE/../rooms/animate-room.png"
