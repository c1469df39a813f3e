#!/usr/bin/env bash
# Makes the animate room's pictures by driving the program along docs/dialogs/road.vs on a show the
# engine's own save writes: docs/dialogs/in-transition.png,
# docs/dialogs/out-transition.png, docs/dialogs/sound-effect.png and docs/dialogs/mixer.png. Run from the
# repository root after a build (BUILD, default build). docs/rooms/animate-room.png, with its favourite
# dots, comes from docs/dialogs/edit-pictures.sh.
set -euo pipefail
BUILD=$(realpath "${BUILD:-build}")
HERE=$(realpath "$(dirname "$0")")
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/state" "$RUN/runtime"
"$BUILD/tests/vorn_animate_show" "$RUN/trip.sas"
(cd "$RUN" && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$HERE/road.vs" \
  VORN_DIALOG_REPLIES="$RUN/trip.sas" XDG_STATE_HOME="$RUN/state" XDG_RUNTIME_DIR="$RUN/runtime" \
  "$BUILD/vornstudio" 2>"$RUN/stderr.txt")
cp "$RUN/in-transition.png" "$RUN/out-transition.png" "$RUN/sound-effect.png" "$RUN/mixer.png" "$HERE/"
