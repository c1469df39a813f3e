# The in and seq rooms' road on a 1024 x 768 desktop. Run in a scratch folder with VORN_DESKTOP=1024x768,
# SANE_CONFIG_DIR naming only SANE's test device and VORN_DIALOG_REPLIES="PICTURE;SHOW";
# docs/rooms/strip-pictures.sh does, and so does the road test (tests/shell/strip_road_test.cpp).
wait 400
shot before.png
# "one picture" takes PICTURE, "scan" a scan from the test device.
move 873 170
wait 300
click 873 170
wait 400
move 873 248
wait 300
click 873 248
wait 600
# The info panel names the pebble under the pointer.
move 248 478
wait 600
shot in-room-info.png
# "open show" opens SHOW and goes to the seq room.
move 775 170
wait 300
click 775 170
wait 600
# Slide 2 held and dragged between slides 6 and 7.
press 210 600
wait 400
move 300 600
wait 100
move 500 600
wait 100
move 640 600
wait 300
release 640 600
wait 600
# A click on slide 3, then a Shift-click on slide 6: slides 3 to 6 are selected. A click waits longer
# than the 300 ms that tell a click from a hold.
click 306 600
wait 600
click 594 600 shift
wait 600
shot seq-room.png
# The picture's pebble dragged from the seq room's desktop onto the big filmstrip joins the sequence after
# the current slide.
press 248 478
wait 100
move 300 520
wait 100
move 450 600
wait 100
move 500 600
wait 100
release 500 600
wait 600
shot seq-dropped.png
key s control
wait 600
quit
