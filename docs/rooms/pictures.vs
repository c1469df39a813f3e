# Run from docs/rooms, with a fresh state folder so the desktop starts empty:
#   ../../build/tools/make_drop_files /tmp/vorn-drop
#   XDG_STATE_HOME=$(mktemp -d) VORN_BACKEND=offscreen VORN_SCRIPT=pictures.vs ../../build/vornstudio
# The in room shows the pebbles of five dropped files (a JPEG, a PNG, a BMP, a movie and a show page),
# piled and selected.
wait 300
drop /tmp/vorn-drop/beach.jpg /tmp/vorn-drop/tree.png /tmp/vorn-drop/house.bmp /tmp/vorn-drop/clip.avi /tmp/vorn-drop/title.shp
wait 300
move 550 170
wait 100
shot in-room.png
# The seq room with both panels expanded (each strip lit under the pointer, then pressed) and the pebble
# sizer shown over the selected pebbles.
click 514 24
wait 300
move 81 137
wait 100
click 81 137
wait 300
move 719 137
wait 100
click 719 137
wait 300
move 400 300
wait 400
shot seq-panels.png
# animate-room.png comes from docs/dialogs/edit-pictures.sh, with a show opened.
click 624 24
wait 300
click 734 24
wait 300
click 404 24
wait 300
quit
