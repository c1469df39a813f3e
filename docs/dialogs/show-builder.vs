# The show builder's road, in the in room with pebbles already on its surface: three pictures dropped
# (@PICTURES@ is their folder) lie there selected; the builder's button opens its panel, memory dot 1
# stores the rows as they are, and the rows take "selected pebbles", "by name, A to Z", "favourite
# transitions", "2 seconds", "no sound" and "then sequence", the last with its choice menu pictured
# (show-builder.png). "Build show" replaces the show with the three, plays it on the driven clock and
# goes to the seq room, where the show is saved (VORN_DIALOG_REPLIES names the file).
# docs/dialogs/show-builder.sh makes the picture.
wait 300
drop @PICTURES@/Cedar.png @PICTURES@/alder.png @PICTURES@/birch.png
wait 500
click 600 400
wait 600
click 534 170
wait 200
# Source: selected pebbles.
click 607 202
wait 300
click 607 237
wait 300
# Order: by name, A to Z.
click 607 237
wait 300
click 607 272
wait 300
# Transitions: favourite transitions.
click 607 272
wait 300
click 607 202
wait 300
# Delay: 2 seconds.
click 607 307
wait 300
click 607 272
wait 300
# Sound: no sound.
click 607 342
wait 300
click 607 202
wait 300
# Ending: then sequence.
click 607 377
wait 300
move 607 342
wait 300
shot show-builder.png
click 607 342
wait 300
shot builder-chosen.png
click 600 416
wait 3000
shot builder-playing.png
wait 12000
shot builder-seq-room.png
key s control
wait 1500
quit
