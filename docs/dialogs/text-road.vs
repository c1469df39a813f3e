# The text effects road: open a show, go to the animate room and press "realtime text", which opens the
# text effects dialog over the current slide (the first). Type "Holiday 2024"; with the text still selected
# the font list picks a face, the size menu 48 pt (its preview outline shown first), the letter spacing
# slider is dragged, the alignment menu picks right, the text colour picker takes a colour off its wheel,
# and undo (after Esc gives the keys to the dialog) swaps the colour back. Enter, Done: the slide becomes a
# page with that text. P plays the show with the page; Esc ends the playing and the show is
# saved. Run in a scratch folder with VORN_DIALOG_REPLIES=SHOW; docs/dialogs/text-pictures.sh makes the
# picture of the dialog while typing.
wait 300
key o control
wait 800
click 624 24
wait 500
click 89 132
wait 800
text Holiday 2024
wait 300
shot text-effects.png
click 610 169
wait 300
shot font-list.png
click 660 181
wait 400
click 610 213
wait 50
move 680 222
wait 300
shot text-size-menu.png
click 680 222
wait 400
click 610 257
wait 300
press 714 343
wait 50
move 720 343
wait 50
move 725 343
wait 100
release 725 343
wait 300
click 610 345
wait 300
click 690 387
wait 300
press 610 191
wait 900
move 590 190
wait 50
move 567 194
wait 100
shot colour-picker.png
release 567 194
wait 600
shot coloured.png
key Esc
wait 200
key z control
wait 300
shot undone.png
key Enter
wait 300
click 639 451
wait 800
shot after-done.png
key p
wait 600
shot playing.png
wait 200
key Esc
wait 800
key s control
wait 1500
quit
