// libvornos_chooser.so: the GTK 3 file chooser behind CFileDialog (os/ChooserCalls.h).
#include "os/ChooserCalls.h"

#include <gtk/gtk.h>

namespace vornos {
namespace {

// GTK globbing is case-sensitive, so each pattern is matched through our own test.
gboolean MatchFilter(const GtkFileFilterInfo *info, gpointer data)
{
    const auto *filter = static_cast<const CFileFilter *>(data);
    if (!info->display_name)
        return FALSE;
    for (const std::string &p : filter->patterns)
        if (CFileDialog::Matches(p, info->display_name))
            return TRUE;
    return FALSE;
}

// Handles the events GTK has queued and returns once none are pending. RunChooser calls it after
// destroying the dialog: gtk_dialog_run's own loop has ended by then, so without this the closed
// window could stay on screen until something else runs the GTK loop.
void Settle()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// all: when the request allows several files, every chosen path (result.path is the first).
CFileDialogResult RunChooser(const CFileDialogRequest &request, std::vector<std::string> *all)
{
    CFileDialogResult result;
    // As a static this runs once, and its outcome is kept: if GTK cannot start, this call and each
    // later one return code 1 without trying again.
    static bool gtkReady = gtk_init_check(nullptr, nullptr);
    if (!gtkReady) {
        result.code = 1;
        return result;
    }
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char *accept = "_Open";
    if (request.kind == CFileDialogRequest::Kind::Save) {
        action = GTK_FILE_CHOOSER_ACTION_SAVE;
        accept = "_Save";
    } else if (request.kind == CFileDialogRequest::Kind::Folder) {
        action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        accept = "_Select";
    }
    GtkWidget *dialog = gtk_file_chooser_dialog_new(request.title.empty() ? nullptr : request.title.c_str(),
                                                    nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    accept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    if (!request.initialFolder.empty())
        gtk_file_chooser_set_current_folder(chooser, request.initialFolder.c_str());
    if (request.kind == CFileDialogRequest::Kind::Save) {
        // GTK accepts a suggested name and an overwrite question only for a chooser that saves,
        // hence the test on the kind.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.overwritePrompt);
        if (!request.initialName.empty())
            gtk_file_chooser_set_current_name(chooser, request.initialName.c_str());
    }
    for (const CFileFilter &f : request.filters) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        // The filter borrows a pointer into request.filters. That holds because the dialog is
        // destroyed before RunChooser returns, while the request is still alive. The chooser takes
        // over the GtkFileFilter itself, so it is not released here.
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchFilter,
                                   const_cast<CFileFilter *>(&f), nullptr);
        gtk_file_chooser_add_filter(chooser, filter);
    }
    // A caller that passes no list gets the single-file dialog even when the request allows
    // several.
    const bool multiple = all && request.multiple && request.kind == CFileDialogRequest::Kind::Open;
    if (multiple)
        gtk_file_chooser_set_select_multiple(chooser, TRUE);
    const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (accepted && multiple) {
        GSList *names = gtk_file_chooser_get_filenames(chooser);
        for (GSList *n = names; n; n = n->next)
            if (n->data)
                all->push_back(static_cast<const char *>(n->data));
        // Both the list and its strings belong to the caller in GTK, so they are freed together
        // once copied.
        g_slist_free_full(names, g_free);
        // Accepting without a usable path leaves the code as it was, so the block that finishes
        // the path below tests the code and not the button.
        if (!all->empty()) {
            result.code = 0;
            result.path = all->front();
        }
    } else if (accepted) {
        if (char *name = gtk_file_chooser_get_filename(chooser)) {
            result.code = 0;
            result.path = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    Settle();
    if (result.code == 0) {
        // The extension is added only when the last path part has no dot: with "txt",
        // "/tmp/v1.2/notes" becomes "/tmp/v1.2/notes.txt", while "notes.md" stays. Testing the
        // whole path would let the dot in "v1.2" suppress it.
        if (request.kind == CFileDialogRequest::Kind::Save && !request.defaultExtension.empty()) {
            std::string leaf = result.path.substr(result.path.rfind('/') + 1);
            if (leaf.find('.') == std::string::npos)
                result.path += "." + request.defaultExtension;
        }
        result.folder = request.kind == CFileDialogRequest::Kind::Folder ? result.path
                                                                          : CFileDialog::FolderOf(result.path);
    }
    return result;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const void *VornChooserCalls()
{
    // The table is static because the caller keeps using the returned address after this function
    // ends.
    static const ChooserCalls calls{RunChooser};
    return &calls;
}

}  // namespace vornos
