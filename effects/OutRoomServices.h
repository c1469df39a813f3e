// What the out room asks of the program around it: the room data's objects, the shell's button panel,
// the save dialog and the room pop-ups. The shell installs them at start-up; an entry left null does the
// least (no object, no panel, a cancelled dialog).
#pragma once

#include <cstdint>

class CElement;
class CImElement;
class CPrintPreview;
class CSettingsDialog2;
struct CFileSp;

struct COutRoomServices {
    // The room data's print preview, show settings dialog and "_paths" element.
    CPrintPreview *(*printPreview)() = nullptr;
    CSettingsDialog2 *(*settingsDialog)() = nullptr;
    CElement *(*pathsElement)() = nullptr;
    // The out-mode button panel on the container, made once: 0 or the set-up's code. Its big button
    // 1 .. 6 (null before the panel), closing what it opened, and deleting it.
    long (*makeButtonPanel)(CElement *container) = nullptr;
    CImElement *(*panelButton)(long number) = nullptr;
    void (*closeActivePanel)() = nullptr;
    void (*deleteButtonPanel)() = nullptr;
    // The program's save dialog: cancelled := 1 when the user cancelled, exists := 1 for a chosen file
    // that is there. 0 or the dialog's code.
    long (*putFile)(CFileSp &spec, uint8_t &cancelled, uint8_t &exists, const char *type, const char *extension,
                    const char *filter) = nullptr;
    // Closes the main menu and the filmstrip edit menu.
    void (*closeRoomPopups)() = nullptr;
};

void SetOutRoomServices(const COutRoomServices &services);
const COutRoomServices &OutRoomServices();
