# The out room's road: open a show, the out room, scrub the mini TV to the last slide, "stand-alone",
# in the show settings a delay per slide (click to advance goes off; 2 s, loop off, the player copy on),
# OK, and the save into the folder the second reply names.
# Run in a scratch folder with VORN_DIALOG_REPLIES="SHOW.shw;FOLDER/NAME.sas"; docs/rooms/out-pictures.sh
# does it and makes the pictures (out-room.png, show-settings.png).
wait 300
key o control
wait 800
click 734 24
wait 400
shot first-slide.png
press 200 250
wait 50
move 230 250
wait 50
move 260 250
wait 100
release 260 250
wait 200
move 649 170
wait 200
shot out-room.png
click 649 170
wait 400
click 185 190
wait 200
shot show-settings.png
click 582 457
wait 1500
shot saved.png
quit
