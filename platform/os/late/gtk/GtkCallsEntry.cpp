// libvornos_gtk.so: the GTK 3 file chooser behind CFileDialog and the print dialog behind printing
// (os/GtkCalls.h).
#include "os/GtkCalls.h"

#include <gtk/gtk.h>

namespace vornos {
namespace {

// GTK globbing is case-sensitive, so each pattern is matched through our own test.
gboolean MatchFilter(const GtkFileFilterInfo *info, gpointer data)
{
    const auto *filter = static_cast<const CFileFilter *>(data);
    if (!info->display_name)
        return FALSE;
    // The first matching pattern decides; a filter with no patterns shows no files.
    for (const std::string &p : filter->patterns)
        if (CFileDialog::Matches(p, info->display_name))
            return TRUE;
    return FALSE;
}

// Runs the GTK loop until no event is pending. Both dialogs end their own loop before they return,
// so this lets GTK finish taking their windows down.
void Settle()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// all: when the request allows several files, every chosen path (result.path is the first).
CFileDialogResult RunChooser(const CFileDialogRequest &request, std::vector<std::string> *all)
{
    CFileDialogResult result;
    // The result of the single attempt is kept, so a failed start gives code 1 on every later call
    // too.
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
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.overwritePrompt);
        if (!request.initialName.empty())
            gtk_file_chooser_set_current_name(chooser, request.initialName.c_str());
    }
    for (const CFileFilter &f : request.filters) {
        GtkFileFilter *filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        // MatchFilter gets a borrowed pointer to the caller's filter; the request must therefore
        // stay unchanged until the dialog is destroyed below.
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchFilter,
                                   const_cast<CFileFilter *>(&f), nullptr);
        gtk_file_chooser_add_filter(chooser, filter);
    }
    // Several files can be chosen only when opening, and only when the caller supplied a list to
    // receive them.
    const bool multiple = all && request.multiple && request.kind == CFileDialogRequest::Kind::Open;
    if (multiple)
        gtk_file_chooser_set_select_multiple(chooser, TRUE);
    const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (accepted && multiple) {
        GSList *names = gtk_file_chooser_get_filenames(chooser);
        for (GSList *n = names; n; n = n->next)
            if (n->data)
                all->push_back(static_cast<const char *>(n->data));
        // The paths were copied into strings above, so the list and GTK's own strings can go.
        g_slist_free_full(names, g_free);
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
        // The chooser lists its filters in the order they were added, so the position is also the
        // index into request.filters: the second of three gives 1. It must be read before the
        // dialog is destroyed. Only the list is freed, since the filters still belong to the
        // chooser. With several files allowed, the index is left untouched.
        if (GtkFileFilter *chosen = gtk_file_chooser_get_filter(chooser)) {
            GSList *filters = gtk_file_chooser_list_filters(chooser);
            result.filterIndex = g_slist_index(filters, chosen);
            g_slist_free(filters);
        }
    }
    gtk_widget_destroy(dialog);
    Settle();
    if (result.code == 0) {
        if (request.kind == CFileDialogRequest::Kind::Save && !request.defaultExtension.empty()) {
            // Only the part after the last slash is searched for a dot, so a dotted folder does
            // not count as an extension. Without a slash, rfind gives npos, and adding 1 wraps to
            // 0, which takes the whole path.
            std::string leaf = result.path.substr(result.path.rfind('/') + 1);
            if (leaf.find('.') == std::string::npos)
                result.path += "." + request.defaultExtension;
        }
        result.folder = request.kind == CFileDialogRequest::Kind::Folder ? result.path
                                                                          : CFileDialog::FolderOf(result.path);
    }
    return result;
}
// Returns a new paper size that the caller must free with gtk_paper_size_free. Values other than
// letter and A5 give A4.
GtkPaperSize *PaperSizeOf(PrintDialogJob::Paper paper)
{
    switch (paper) {
    case PrintDialogJob::Paper::kLetter: return gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
    case PrintDialogJob::Paper::kA5: return gtk_paper_size_new(GTK_PAPER_NAME_A5);
    default: return gtk_paper_size_new(GTK_PAPER_NAME_A4);
    }
}

// What the draw-page handler shares with RunPrintDialog: the job to draw and the first failing
// code, 0 as long as the pages succeed.
struct DialogRun {
    const PrintDialogJob *job = nullptr;
    long rc = 0;
};

// Called by GTK for each page, counted from 0. It passes the cairo context and the printable size,
// in points as RunPrintDialog sets the unit, to the job's draw function and keeps its code in the
// DialogRun.
void DrawDialogPage(GtkPrintOperation *operation, GtkPrintContext *context, gint page, gpointer data)
{
    auto *run = static_cast<DialogRun *>(data);
    // After a failure, pages GTK may still ask for are not drawn, so the first code is kept.
    if (run->rc != 0) return;
    run->rc = run->job->draw(run->job->context, gtk_print_context_get_cairo_context(context),
                             gtk_print_context_get_width(context), gtk_print_context_get_height(context), page);
    // A page that failed must not reach the printer: the whole job is dropped.
    if (run->rc != 0) gtk_print_operation_cancel(operation);
}

// Runs the print dialog, or a direct export when the job has an export path, and blocks until it
// is done. Returns 0 on success, the draw function's code when a page failed, 24 when cancelled
// and 1 for other failures; GTK's error text goes to why when the caller gave one.
long RunPrintDialog(const PrintDialogJob &job, std::string *why)
{
    static const bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready || !job.draw) return 1;
    GtkPrintOperation *operation = gtk_print_operation_new();
    gtk_print_operation_set_job_name(operation, job.name.c_str());
    gtk_print_operation_set_n_pages(operation, gint(job.pages));
    gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
    // Without the full page, the origin and size given to the draw function are those of the area
    // inside the margins.
    gtk_print_operation_set_use_full_page(operation, FALSE);

    GtkPageSetup *setup = gtk_page_setup_new();
    GtkPaperSize *paper = PaperSizeOf(job.paper);
    gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
    gtk_page_setup_set_orientation(setup, job.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_print_operation_set_default_page_setup(operation, setup);

    GtkPrintSettings *settings = gtk_print_settings_new();
    if (!job.outputUri.empty()) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, job.outputUri.c_str());
    gtk_print_operation_set_print_settings(operation, settings);

    DialogRun run;
    run.job = &job;
    // The handler keeps the address of a local. This works because the operation is not set to run
    // asynchronously, so the pages are drawn before gtk_print_operation_run returns.
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawDialogPage), &run);
    GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG;
    if (!job.exportPath.empty()) {
        // Exporting writes the file named here and shows no dialog.
        action = GTK_PRINT_OPERATION_ACTION_EXPORT;
        gtk_print_operation_set_export_filename(operation, job.exportPath.c_str());
    }
    GError *error = nullptr;
    const GtkPrintOperationResult result = gtk_print_operation_run(operation, action, nullptr, &error);
    if (error) {
        if (why) *why = error->message;
        g_error_free(error);
    }
    Settle();
    // The operation holds its own references to the settings and page setup; these calls give up
    // the ones created here.
    g_object_unref(settings);
    gtk_paper_size_free(paper);
    g_object_unref(setup);
    g_object_unref(operation);

    // The page's code is tested first because DrawDialogPage cancels the operation on failure,
    // which would otherwise be reported as the user's cancel, 24.
    if (run.rc != 0) return run.rc;
    if (result == GTK_PRINT_OPERATION_RESULT_CANCEL) return 24;
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) return 1;
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void *VornGtkCalls()
{
    // The functions are listed in the field order of GtkCalls and must be kept in that order.
    static const GtkCalls calls{RunChooser, RunPrintDialog};
    return &calls;
}

}  // namespace vornos
