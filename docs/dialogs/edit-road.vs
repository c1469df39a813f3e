# The element editing road, after the text road's start: open a show, go to the animate room and open the
# text effects dialog over the first slide; type "Holiday 2024", Enter, and store the page on the first
# red dot. Press the text (it is selected and taken into the editor), Esc gives the keys to the dialog:
# copy, paste, then drag the text down, leaving the copy where it was. The pictures button opens the
# palette: a background (the open sea) is picked; the templates button, the "with picture" toggle and
# the first template load its text with its background. Done. In the room, a press on the ground clears
# the selection, Right goes to the second slide, whose dialog is opened and done (it becomes a page and
# the selected slide), and the first red dot applies the favourite to it. The show is saved. Run in a
# scratch folder with VORN_DIALOG_REPLIES=SHOW and XDG_DATA_HOME set; docs/dialogs/edit-pictures.sh makes
# the pictures of the palette and of the room with its dots.
wait 300
key o control
wait 800
click 624 24
wait 500
click 89 132
wait 800
text Holiday 2024
wait 300
key Enter
wait 300
click 176 132
wait 300
click 398 205
wait 300
key Esc
wait 200
key c control
wait 200
key v control
wait 300
press 398 205
wait 100
move 420 260
wait 100
move 440 300
wait 100
release 440 300
wait 300
shot edit-text.png
click 436 456
wait 400
move 332 224
wait 300
shot palette-backgrounds.png
click 332 224
wait 500
shot after-background.png
click 363 456
wait 400
click 711 389
wait 200
move 242 224
wait 300
shot palette-templates.png
click 242 224
wait 500
shot after-template.png
click 639 451
wait 800
click 400 480
wait 300
key Right
wait 500
click 89 132
wait 800
click 639 451
wait 800
click 176 132
wait 1500
move 700 560
wait 300
shot animate-room.png
key s control
wait 1500
quit
