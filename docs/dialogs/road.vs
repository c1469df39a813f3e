# The animate room's road: open a show, go to the animate room and step to the second slide. The
# in-transition dialog takes a faster speed on its slider, then "Ripple" from its list, which the previous
# panel previews (written into the first slide: its transition plays into the second). The out-transition
# dialog takes the slowest speed and "Dissolve" for the second slide itself, previewed in the next panel.
# Done; then the sound dialog gives the second slide its sound and the mixer its levels (below), and the
# show is saved. Run in a scratch folder with VORN_DIALOG_REPLIES=SHOW; docs/dialogs/pictures.sh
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
# The sound dialog: "Nature", fade out the last sound, then "Rain", which previews; a Command-click on the
# speaker opens the mixer, whose CD knob goes to the middle with a Command-click and whose wave knob is
# dragged down; the mixer's done writes the three levels into the slide, and the dialog's done closes it.
click 710 131
wait 800
click 200 259
wait 200
click 536 248
wait 200
click 400 246
wait 1500
shot sound-effect.png
click 552 292 control
wait 600
click 622 300 control
wait 100
press 622 336
wait 50
move 580 336
wait 50
move 522 336
wait 50
release 522 336
wait 200
shot mixer.png
click 589 357
wait 800
click 604 363
wait 800
key s control
wait 1500
quit
