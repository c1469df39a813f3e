# The text effects road: open a show, go to the animate room and press "realtime text", which opens the
# text effects dialog over the current slide (the first). Type "Holiday 2024", Enter, Done: the slide
# becomes a page with that text. P plays the show with the page; Esc ends the playing and the show is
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
