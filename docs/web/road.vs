# The web export's road through the out room: open a show, button 6, an e-mail with HTML in it, a link,
# the second template, the size toggle there and back (large pictures), OK and the output folder.
# Run in a scratch folder with VORN_DIALOG_REPLIES="SHOW.shw;OUTPUT-FOLDER"; docs/web/pictures.sh does
# it and makes the pictures. The dialog's picture is web-export.png.
wait 300
key o control
wait 800
click 734 24
wait 400
move 649 310
wait 200
click 649 310
wait 400
click 258 190
wait 100
text "><script>alert(1)</script>
key Enter
wait 100
click 258 244
wait 100
text https://example.invalid/trip?a=1&b=2
key Enter
wait 100
click 258 298
wait 100
click 150 355
wait 100
click 150 355
wait 200
shot web-export.png
click 420 407
wait 800
shot after-export.png
quit
