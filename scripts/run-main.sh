#!/usr/bin/env bash
# Builds and runs the main job: what the programs can do so far.
#
# The main job plays the sample stand-alone show that the build writes (build/samples/sample.sas) in
# vornplayer, in a window when there is a display. With no display it runs on the offscreen back end:
# the player plays the sample and saves a few frames, then vornstudio starts, visits its four rooms and
# saves a picture of each, and then takes the text road: a page typed over the sample's first slide in the
# animate room, played in both programs. VORN_MAIN=studio runs vornstudio in the window instead.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
mkdir -p "$BUILD/main-job"
SAMPLE="$BUILD/samples/sample.sas"

if [ "${VORN_MAIN:-player}" != studio ] && [ -x "$BUILD/vornplayer" ] && [ -f "$SAMPLE" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec "$BUILD/vornplayer" "$(realpath "$SAMPLE")" "$@"
  fi
  OUT="$(realpath "$BUILD/main-job")"
  mkdir -p "$OUT/runtime" && chmod 700 "$OUT/runtime"
  # The splash holds the first 3 s; then a frame every few seconds of the show.
  printf 'wait 3500\nshot %s/frame1.png\nwait 3000\nshot %s/frame2.png\nwait 3000\nshot %s/frame3.png\nkey esc\nwait 500\nquit\n' \
    "$OUT" "$OUT" "$OUT" > "$OUT/player-script.txt"
  VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$OUT/player-script.txt" \
    "$BUILD/vornplayer" "$(realpath "$SAMPLE")" "$@"
  echo "vornplayer played the sample show on the offscreen back end; frames are in $BUILD/main-job/frame{1,2,3}.png"
  # The room labels sit along the top of the 800 x 600 main window.
  printf 'wait 300\nshot %s/in-room.png\nclick 514 24\nwait 300\nshot %s/seq-room.png\nclick 624 24\nwait 300\nshot %s/animate-room.png\nclick 734 24\nwait 300\nshot %s/out-room.png\nclick 404 24\nwait 300\nquit\n' \
    "$OUT" "$OUT" "$OUT" "$OUT" > "$OUT/studio-script.txt"
  VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$OUT/studio-script.txt" XDG_STATE_HOME="$OUT/state" \
    XDG_RUNTIME_DIR="$OUT/runtime" "$BUILD/vornstudio"
  echo "vornstudio visited its rooms on the offscreen back end; pictures are in $BUILD/main-job/*-room.png"
  # The text road, on a copy of the sample: in the animate room "realtime text" opens the text effects
  # dialog over the first slide, "Holiday 2024" is typed, Enter, Done; P plays the show with the page and
  # the show is saved (docs/dialogs/text-road.vs). The player then plays the saved copy.
  ROAD="$OUT/text-road"
  rm -rf "$ROAD" && mkdir -p "$ROAD/state" "$ROAD/runtime" && chmod 700 "$ROAD/runtime"
  cp -r "$SAMPLE" "$(dirname "$SAMPLE")/sampleMedia" "$ROAD/"
  BIN="$(realpath "$BUILD")"
  (cd "$ROAD" && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$(realpath "$OLDPWD/docs/dialogs/text-road.vs")" \
    VORN_DIALOG_REPLIES="$ROAD/sample.sas" XDG_STATE_HOME="$ROAD/state" XDG_RUNTIME_DIR="$ROAD/runtime" "$BIN/vornstudio")
  printf 'wait 700\nshot %s/player-page.png\nkey esc\nwait 500\nquit\n' "$ROAD" > "$ROAD/player-script.txt"
  VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$ROAD/player-script.txt" XDG_RUNTIME_DIR="$ROAD/runtime" \
    "$BIN/vornplayer" "$ROAD/sample.sas"
  echo "vornstudio typed a text page on the offscreen back end and vornplayer played it; pictures are in $BUILD/main-job/text-road/*.png"
  exit 0
fi

if [ -x "$BUILD/vornstudio" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec "$BUILD/vornstudio" "$@"
  fi
  printf 'wait 2000\nshot %s/main-job/vornstudio.png\nquit\n' "$BUILD" > "$BUILD/main-job/script.txt"
  VORN_BACKEND=offscreen VORN_SCRIPT="$BUILD/main-job/script.txt" "$BUILD/vornstudio" "$@"
  echo "vornstudio ran on the offscreen back end; its screen is in $BUILD/main-job/vornstudio.png"
else
  echo "built the platform layer; run 'bash scripts/test.sh' for the test suite"
fi
