#!/usr/bin/env bash
# Makes docs/dialogs/text-effects.png (the text effects dialog while the user types), text-size-menu.png (the
# size menu previewing a preset's outline), font-list.png and colour-picker.png by driving the program
# along docs/dialogs/text-road.vs on a show the engine's own save writes. Run from the repository root
# after a build (BUILD, default build).
set -euo pipefail
BUILD=$(realpath "${BUILD:-build}")
HERE=$(realpath "$(dirname "$0")")
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/state" "$RUN/runtime"
"$BUILD/tests/vorn_animate_show" "$RUN/trip.sas"
(cd "$RUN" && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$HERE/text-road.vs" \
  VORN_DIALOG_REPLIES="$RUN/trip.sas" XDG_STATE_HOME="$RUN/state" XDG_RUNTIME_DIR="$RUN/runtime" \
  "$BUILD/vornstudio" 2>"$RUN/stderr.txt")
for picture in text-effects text-size-menu font-list colour-picker; do cp "$RUN/$picture.png" "$HERE/"; done
