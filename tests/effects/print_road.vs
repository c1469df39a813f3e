# The out room's print preview, as a user goes: open a show, the out room, the panel's preview button,
# the page setup (A4, portrait, OK), 2 x 2, a page forward, and the print into a PDF file.
wait 500
key o control
wait 500
click 733 24
wait 500
click 600 400
wait 500
shot page-setup.png
click 290 261
click 317 325
click 510 386
wait 800
click 535 204
wait 500
shot print-preview.png
click 482 554
wait 500
shot print-preview-2.png
click 535 496
wait 800
shot printed.png
