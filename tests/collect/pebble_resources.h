// The resource file pebble tests and the desktop fuzz target set their pebble surface up from: two
// surfaces, "in pebble" with a shadow and a glow, and "show pebble" on the picture "show.png" beside it.
#pragma once

namespace pebbletest {

inline const char *kResources = R"({
  "format": "vorn-resources", "version": 1,
  "elements": {
    "surface": {"kind": "container", "name": "in pebbles", "rect": [0, 0, 480, 640]},
    "wide surface": {"kind": "container", "name": "in pebbles", "rect": [0, 0, 600, 800]},
    "in pebble": {"kind": "image", "rect": [0, 0, 10, 10], "images": [],
                  "shadow": {"offset": [1, 2], "softness": 2, "opacity": 0.6},
                  "glow": {"radius": 2, "colour": [255, 236, 170, 70]}},
    "show pebble": {"kind": "image", "rect": [0, 0, 33, 118], "images": ["show.png"],
                    "shadow": {"offset": [1, 2], "softness": 2, "opacity": 0.6}}
  }
})";

// The show pebble's picture, 118 x 33.
constexpr int kShowWidth = 118, kShowHeight = 33;

} // namespace pebbletest
