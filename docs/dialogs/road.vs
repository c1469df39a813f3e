# The animate room's road: open a show, go to the animate room and step to the second slide. The
# in-transition dialog takes a faster speed on its slider, then "Ripple" from its list, which the previous
# panel previews (written into the first slide: its transition plays into the second). The out-transition
# dialog takes the slowest speed and "Dissolve" for the second slide itself, previewed in the next panel.
# Done, and the show is saved. Run in a scratch folder with VORN_DIALOG_REPLIES=SHOW; docs/dialogs/pictures.sh
# makes the pictures.
wait 300
key o control
wait 800
click 624 24
wait 500
key Right
wait 400
shot animate-room.png
move 88 415
click 88 415
wait 800
press 344 338
wait 50
move 364 338
wait 50
move 384 338
wait 50
release 384 338
wait 200
click 330 237
wait 700
shot in-transition.png
wait 6000
move 710 415
click 710 415
wait 1000
click 291 338
wait 100
click 330 216
wait 1600
shot out-transition.png
wait 6000
click 506 361
wait 600
shot after-done.png
key s control
wait 1500
quit
