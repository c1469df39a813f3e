#!/usr/bin/env bash
# Makes docs/dialogs/web-export.png and docs/web/page-0001.png: writes a show with three pictures and
# empty slots between (the engine's own save), drives the out room's web export through road.vs on the
# offscreen back end, and has headless Chromium draw the first page. Run from the repository root after
# a build into build/.
set -euo pipefail
BUILD=${VORN_BUILD_DIR:-build}
ROOT=$(pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/out" "$WORK/state" "$WORK/runtime" "$WORK/profile"
"$BUILD/tests/vorn_web_show" "$WORK/trip.shw"
(cd "$WORK" && env VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$WORK/state" \
  XDG_RUNTIME_DIR="$WORK/runtime" VORN_SCRIPT="$ROOT/docs/web/road.vs" \
  VORN_DIALOG_REPLIES="$WORK/trip.shw;$WORK/out" "$ROOT/$BUILD/vornstudio")
SANDBOX=""
if [ "$(id -u)" = 0 ]; then SANDBOX=--no-sandbox; fi
chromium --headless $SANDBOX --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$WORK/profile" --window-size=800,600 \
  --screenshot="$ROOT/docs/web/page-0001.png" "file://$WORK/out/page0001.htm" 2>/dev/null
cp "$WORK/web-export.png" "$ROOT/docs/dialogs/web-export.png"
