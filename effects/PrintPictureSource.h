// Where printing takes its pictures in this program: a slide's link, found again when its file moved
// (the open show's media folder, the images folder), decoded at the printed size and turned by the
// slide's matrix.
#pragma once

// Installed while the print preview object exists; removing it leaves the library's plain loading.
void InstallPrintPictureSource();
void RemovePrintPictureSource();
