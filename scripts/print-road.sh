#!/usr/bin/env bash
# Runs the printing road on the offscreen back end (tests/effects/print_road.vs over the sample show) and
# puts its pictures into docs: the preview (docs/dialogs/print-preview.png), the page setup
# (docs/dialogs/page-setup.png) and the PDF's first page (docs/print/page-1.png).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_BUILD_DIR:-build}
cmake --build "$BUILD" -j8 --target vornstudio vorn_sample vorn_resources >/dev/null
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/runtime" && chmod 700 "$RUN/runtime"
(cd "$RUN" && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT="$OLDPWD/tests/effects/print_road.vs" \
  VORN_DIALOG_REPLIES="$(realpath "$OLDPWD/$BUILD/samples/sample.sas");$RUN/show.pdf" \
  XDG_STATE_HOME="$RUN/state" XDG_CONFIG_HOME="$RUN/config" XDG_RUNTIME_DIR="$RUN/runtime" \
  "$OLDPWD/$BUILD/vornstudio" 2>/dev/null)
pdftoppm -r 72 -png -f 1 -l 1 -singlefile "$RUN/show.pdf" "$RUN/page-1"
mkdir -p docs/dialogs docs/print
cp "$RUN/print-preview.png" docs/dialogs/print-preview.png
cp "$RUN/page-setup.png" docs/dialogs/page-setup.png
cp "$RUN/page-1.png" docs/print/page-1.png
echo "pages: $(pdfinfo "$RUN/show.pdf" | awk '/^Pages:/ {print $2}'); pictures in docs/dialogs and docs/print"
