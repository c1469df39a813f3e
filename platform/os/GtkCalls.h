// What GTK 3 does for us (the file chooser and the print dialog), reached through our late library
// libvornos_gtk.so, so GTK loads with the first file or print dialog shown and not at program start.
#pragma once

#include "os/CFileDialog.h"
#include "os/LateCalls.h"

#include <string>
#include <vector>

namespace vornos {

// A print job for the system's print dialog. Pages are drawn through draw onto the cairo context
// (cairo_t *) the dialog gives, width x height points in size; a code other than 0 cancels the job.
struct PrintDialogJob {
    std::string name;
    long pages = 0;
    enum class Paper { kA4, kLetter, kA5 } paper = Paper::kA4;
    bool landscape = false;
    std::string outputUri;     // what printing to a file offers first; empty for the dialog's own
    std::string exportPath;    // not empty: written there as PDF without a dialog
    long (*draw)(void *context, void *cairo, double width, double height, long page) = nullptr;
    void *context = nullptr;
};

struct GtkCalls {
    // Shows the chooser for the request and waits for the user. all: when the request allows several
    // files, every chosen path (the result's path is the first). Code 1 when GTK cannot start.
    CFileDialogResult (*runChooser)(const CFileDialogRequest &request, std::vector<std::string> *all);
    // Runs the print dialog for the job: 0 printed, 24 cancelled, 1 when GTK cannot start or printing
    // failed (the system's message in why).
    long (*runPrintDialog)(const PrintDialogJob &job, std::string *why);
};

// GTK's calls, GTK loaded on the first call; null when it cannot be had.
inline const GtkCalls *Gtk()
{
    static const auto *calls = static_cast<const GtkCalls *>(LateCalls("libvornos_gtk.so", "VornGtkCalls"));
    return calls;
}

}  // namespace vornos
