# Run from docs/rooms: VORN_BACKEND=offscreen VORN_SCRIPT=pictures.vs ../../build/vornstudio
wait 300
move 550 170
wait 100
shot in-room.png
click 514 24
wait 300
shot seq-room.png
# animate-room.png comes from docs/dialogs/pictures.sh, with a show opened.
click 624 24
wait 300
click 734 24
wait 300
shot out-room.png
click 404 24
wait 300
quit
