#!/usr/bin/env bash
# Makes docs/rooms/out-room.png, docs/dialogs/show-settings.png and docs/dialogs/playback-shortcuts.png:
# writes a show with three pictures and empty slots between (the engine's own save), drives the out room
# through out-road.vs on the offscreen back end (the mini TV scrubbed to the last slide, the show settings
# before a stand-alone save), and takes the shortcuts panel from the playback test that opens it with
# Ctrl+H. Run from the repository root after a build into build/.
set -euo pipefail
BUILD=${VORN_BUILD_DIR:-build}
ROOT=$(pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/state" "$WORK/runtime" "$WORK/made"
"$BUILD/tests/vorn_web_show" "$WORK/trip.shw"
(cd "$WORK" && env VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$WORK/state" \
  XDG_RUNTIME_DIR="$WORK/runtime" VORN_SCRIPT="$ROOT/docs/rooms/out-road.vs" \
  VORN_DIALOG_REPLIES="$WORK/trip.shw;$WORK/made/Trip.sas" "$ROOT/$BUILD/vornstudio")
cp "$WORK/out-room.png" "$ROOT/docs/rooms/out-room.png"
cp "$WORK/show-settings.png" "$ROOT/docs/dialogs/show-settings.png"
VORN_BACKEND=offscreen VORN_PICTURE_DIR="$ROOT/docs/dialogs" "$BUILD/tests/test_effects" \
  --gtest_filter='OutRoom.PlaybackShowsTheShortcutsOnControlHAndStillStopsOnEsc' > /dev/null
