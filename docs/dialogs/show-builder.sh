#!/usr/bin/env bash
# Makes docs/dialogs/show-builder.png by driving the program along docs/dialogs/show-builder.vs: a first
# run drops three pictures and drags them aside; the builder's run finds them unselected beside its own three. Run from
# the repository root after a build (BUILD, default build).
set -euo pipefail
BUILD=$(realpath "${BUILD:-build}")
HERE=$(realpath "$(dirname "$0")")
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT
mkdir -p "$RUN/state" "$RUN/runtime" "$RUN/first" "$RUN/pictures"
python3 - "$RUN" <<'PY'
import struct, sys, zlib
def png(path, rgb, w=320, h=240):
    raw = b''.join(b'\x00' + bytes(rgb) * w for _ in range(h))
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
run = sys.argv[1]
for name, rgb in [('beach', (200, 40, 40)), ('house', (40, 160, 40)), ('tree', (40, 60, 200))]:
    png(f'{run}/first/{name}.png', rgb, 640, 360)
for name, rgb in [('Cedar', (240, 120, 20)), ('alder', (20, 200, 200)), ('birch', (160, 40, 200))]:
    png(f'{run}/pictures/{name}.png', rgb)
PY
# The first pile is dragged aside, so that the builder's run drops its own beside it.
printf 'wait 300\ndrop %s %s %s\nwait 500\npress 186 374\nmove 286 300\nrelease 386 250\nwait 300\n' \
  "$RUN/first/beach.png" "$RUN/first/house.png" "$RUN/first/tree.png" >"$RUN/first.vs"
sed "s|@PICTURES@|$RUN/pictures|g" "$HERE/show-builder.vs" >"$RUN/builder.vs"
for script in first builder; do
  (cd "$RUN" && VORN_BACKEND=offscreen VORN_START_KEYS=Space VORN_SCRIPT="$RUN/$script.vs" \
    VORN_DIALOG_REPLIES="$RUN/built.shw" XDG_STATE_HOME="$RUN/state" XDG_RUNTIME_DIR="$RUN/runtime" \
    "$BUILD/vornstudio" 2>"$RUN/$script.txt")
done
cp "$RUN/show-builder.png" "$HERE/"
