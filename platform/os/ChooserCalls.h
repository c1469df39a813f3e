// The system's file chooser (GTK 3), reached through our late library libvornos_chooser.so, so GTK loads
// with the first file dialog shown and not at program start.
#pragma once

#include "os/CFileDialog.h"
#include "os/LateCalls.h"

#include <string>
#include <vector>

namespace vornos {

struct ChooserCalls {
    // Shows the chooser for the request and waits for the user. all: when the request allows several
    // files, every chosen path (the result's path is the first). Code 1 when GTK cannot start.
    CFileDialogResult (*run)(const CFileDialogRequest &request, std::vector<std::string> *all);
};

// The chooser, GTK loaded on the first call; null when it cannot be had.
inline const ChooserCalls *Chooser()
{
    static const auto *calls = static_cast<const ChooserCalls *>(LateCalls("libvornos_chooser.so", "VornChooserCalls"));
    return calls;
}

}  // namespace vornos
