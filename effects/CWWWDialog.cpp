/*
 * Runs a web export panel: it binds the elements of an existing tree, edits two text slots through
 * one shared editor canvas, and writes one page for each slide that has an image link. Bound
 * elements carry the dialog's address in user data 0, which is how the static press handlers get
 * back to the object. Choices live in the panel itself: the texts in their slots, the template
 * index in user data 1 of its slot, the size in the toggle's image index. OK first commits any
 * typing and closes the panel, then exports from what those elements hold.
 */
#include "effects/CWWWDialog.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CHtmlWalk.h"
#include "effects/WebExportServices.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/EngineMessages.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/app/CProgress.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/ButtonPress.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// One flag for the whole program, not one per dialog. It is kept apart from the root's own
// visibility: Open sets it even when no root is bound.
uint8_t g_webDialogShown = 0;

// Application strings of the export's messages.
enum : long {
    kNoTemplates = 63,
    kNoPictures = 64,
    kTemplateMissing = 65,
    kPagePrefix = 121,
    kProgressOf = 123,
    kProgressSlide = 125,
    kTemplateDamaged = 131,
    kPagesNotWritten = 124,
    kPictureNotWritten = 120,
};

// The prompt of the output folder chooser.
constexpr const char *kFolderPrompt = "Specify output directory.";

// The file name of a template path: what follows its last separator.
std::string ShownName(const char *path)
{
    // A null path becomes empty text. Either kind of slash separates, so "a/b/page.htm" gives
    // "page.htm", and a path that ends in a slash gives an empty name.
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Tries the name as a path from the parent first, then searches the parent's descendants by plain
// name. Null when the parent is null, so a failed lookup can be passed straight in.
CElement *FindBelow(CElement *parent, const char *name)
{
    if (!parent) return nullptr;
    if (CElement *e = parent->FindByPathName(name)) return e;
    CElSystem *below = parent->Descendency();
    return below ? below->FindByName(name) : nullptr;
}

// An element with the right name but the wrong class counts as not found, because the cast then
// yields null. Callers can therefore use the result as a T without another test.
template <typename T> long FindTyped(CElement *parent, const char *name, T *&out)
{
    out = dynamic_cast<T *>(FindBelow(parent, name));
    return out ? kNoErr : kErrNotFound;
}

// The order matters: the panel may be gone while the dialog still holds its pointers, so liveness
// is asked before the element itself is read.
bool Usable(const CElement *e) { return e && CElement::IsLive(e) && e->IsValid(); }

} // namespace

CWWWDialog::CWWWDialog() { valid = 1; }

// An element's link is cleared only while it still names this dialog, so a panel that has since
// been bound to another dialog keeps its new owner.
CWWWDialog::~CWWWDialog()
{
    // The panel may outlive the dialog: its handlers then find no dialog and do nothing.
    for (CElement *e : {root_, static_cast<CElement *>(emailSlot_), static_cast<CElement *>(linkSlot_),
                        static_cast<CElement *>(templateSlot_), static_cast<CElement *>(scaleToggle_),
                        static_cast<CElement *>(cancelButton_), static_cast<CElement *>(okButton_)})
        if (e && CElement::IsLive(e) && e->UserData(0) == reinterpret_cast<intptr_t>(this)) e->SetUserData(0, 0);
    if (textEntry_) {
        // Unhooked before the delete, so that nothing the editor reports while it goes away can
        // reach a dialog already being destroyed.
        textEntry_->SetNotifyHandler(nullptr, nullptr);
        delete textEntry_;
    }
    delete templates_;
}

bool CWWWDialog::Shown() { return g_webDialogShown != 0; }
void CWWWDialog::SetShown(uint8_t shown) { g_webDialogShown = shown; }

CWWWDialog *CWWWDialog::Of(CElement *element)
{
    // The validity test matters as well as the null test: Init clears valid when it finds no
    // templates or runs out of memory for the list, and presses on an already bound panel are then
    // ignored.
    auto *dialog = element ? reinterpret_cast<CWWWDialog *>(element->UserData(0)) : nullptr;
    return dialog && dialog->IsValid() ? dialog : nullptr;
}

long CWWWDialog::TemplateIndex() const { return templateSlot_ ? long(templateSlot_->UserData(1)) : 0; }

long CWWWDialog::Init(CElement *root)
{
    // The folder is walked on the first call only. A later Init, for a panel bound again, works
    // from the same list.
    if (!templates_) {
        templates_ = new (std::nothrow) CHtmlWalk;
        if (!templates_ || !templates_->IsValid()) {
            valid = 0;
            return kErrMemory;
        }
        std::string folderText;
        if (WebExport::TemplateFolderText(folderText) != kNoErr) {
            valid = 0;
            return kErrMemory;
        }
        CFileSp folder;
        // A folder that cannot be resolved is not an error here. The list is simply not filled,
        // and the count test below tells the user.
        if (CPlatform::ResolveApplRelative(folderText.c_str(), folder) == kNoErr)
            if (long err = templates_->Walk(folder)) {
                valid = 0;
                return err;
            }
    }
    if (templates_->Count() == 0) {
        valid = 0;
        EngineMessages::Notify(EngineMessages::AppText(kNoTemplates));
        return kErrNothing;
    }
    if (!root) {
        valid = 0;
        return kErrMemory;
    }
    CResourceEnv *env = nullptr;
    if (long err = root->LastSetupResEnv(env)) return err;
    root_ = root;
    if (!root_->Descendency()) return kErrNothing;

    frame_ = FindBelow(root_, "frame");
    if (!frame_) return kErrNotFound;
    emailLabel_ = FindBelow(frame_, "emailAddress");
    linkLabel_ = FindBelow(frame_, "webLink");
    templateLabel_ = FindBelow(frame_, "template");
    if (!emailLabel_ || !linkLabel_ || !templateLabel_) return kErrNotFound;
    if (long err = FindTyped(frame_, "emailSlot", emailSlot_)) return err;
    if (long err = FindTyped(frame_, "webSlot", linkSlot_)) return err;
    if (long err = FindTyped(frame_, "templateSlot", templateSlot_)) return err;
    if (long err = FindTyped(frame_, "scalePictures", scaleToggle_)) return err;
    if (long err = FindTyped(frame_, "cancel", cancelButton_)) return err;
    if (long err = FindTyped(frame_, "ok", okButton_)) return err;
    // The generic dialog frame's own buttons are not this dialog's.
    for (const char *path : {"dialog base|ok button", "dialog base|cancel button"})
        if (CElement *e = root_->FindByPathName(path)) e->Hide(0);

    // Nothing is hooked up until every lookup above has succeeded, so a panel that lacks an
    // element gets no handler from this call.
    const auto self = reinterpret_cast<intptr_t>(this);
    root_->SetButtonHandler(ClaimPress);
    emailSlot_->SetButtonHandler(OnEmailSlot);
    linkSlot_->SetButtonHandler(OnWebSlot);
    templateSlot_->SetButtonHandler(OnTemplateSlot);
    scaleToggle_->SetButtonHandler(OnScaleToggle);
    cancelButton_->SetButtonHandler(OnWebCancel);
    okButton_->SetButtonHandler(OnWebOk);
    for (CElement *e : {root_, static_cast<CElement *>(emailSlot_), static_cast<CElement *>(linkSlot_),
                        static_cast<CElement *>(templateSlot_), static_cast<CElement *>(scaleToggle_),
                        static_cast<CElement *>(cancelButton_), static_cast<CElement *>(okButton_)})
        e->SetUserData(0, self);
    // The editor doubles as the mark of an earlier binding: without one this is the first, and the
    // template choice starts at 0.
    if (!textEntry_) templateSlot_->SetUserData(1, 0);

    // The editor covers the slot inside its border: from (3, 4) to 3 and 4 pixels short of the far sides.
    if (textEntry_) {
        // Bound again: the editor made the first time stays, and so does the choice when it still names one.
        if (TemplateIndex() < 0 || TemplateIndex() >= templates_->Count()) templateSlot_->SetUserData(1, 0);
        ShowTemplate(TemplateIndex());
        return kNoErr;
    }
    const CiRect slot = emailSlot_->Location();
    // Height comes before width in this rectangle. A slot 24 high and 200 wide gives an editor 16
    // high and 194 wide; small slots are held to at least 12 by 40.
    textEntry_ = new (std::nothrow) CTeCanvas(CiRect(0, 0, std::max(slot.Height() - 8, 12), std::max(slot.Width() - 6, 40)));
    if (!textEntry_) return kErrMemory;
    CResourceEnv *okEnv = nullptr;
    okButton_->LastSetupResEnv(okEnv);
    if (long err = textEntry_->TeBegin(okEnv, 0, "textEntryBox", nullptr)) return err;
    // Started for its style; put away until a slot is pressed, so the program keeps the keys.
    textEntry_->TeSuspend(0, kErrNo, 0);
    textEntry_->Hide(1);
    textEntry_->RootElement()->SetUserData(2, self);
    // Set only after the suspension above, so that putting the new editor away is not mistaken for
    // the end of an entry and committed to a slot.
    textEntry_->SetNotifyHandler(TextEntryNote, nullptr);

    ShowTemplate(0);
    return kNoErr;
}

void CWWWDialog::ShowTemplate(long index)
{
    const CFileSp *spec = templates_ ? templates_->Template(index) : nullptr;
    templateSlot_->SetText(ShownName(spec ? spec->Text() : ""), 0);
    templateSlot_->TxChanged(1, 0, 1);
}

void CWWWDialog::Open()
{
    SetShown(1);
    if (root_) root_->Show(1);
}

void CWWWDialog::PlaceTextEntry(long slot)
{
    if (!textEntry_ || !textEntry_->TeRunning() || !Usable(root_) || !root_->Shown()) return;
    CTxElement *target = slot == kLinkSlot ? linkSlot_ : emailSlot_;
    // The offset has to agree with the size chosen in Init, which takes off 6 and 8 pixels: 3 at
    // each side, 4 at top and bottom.
    textEntry_->MoveTo(target->LocalToKelvoDesktop(C2iVector{3, 4}));
}

long CWWWDialog::TextEntryNote(CTeCanvas *editor, long note, void *)
{
    // The dialog comes from user data 2 of the editor's root, where Init put it; the handler's own
    // data argument is null and unused.
    auto *dialog = editor ? reinterpret_cast<CWWWDialog *>(editor->RootElement()->UserData(2)) : nullptr;
    return dialog && dialog->IsValid() ? dialog->CommitTextEntry(note) : kNoErr;
}

long CWWWDialog::CommitTextEntry(long note)
{
    if (note != CTeCanvas::kNoteSuspended || !textEntry_ || !textEntry_->TeRunning() || !Usable(root_)) return kNoErr;
    char text[256];
    textEntry_->TeTextCopy(text, sizeof text);
    CTxElement *slot = editingSlot_ == kLinkSlot ? linkSlot_ : emailSlot_;
    if (text[0]) {
        slot->SetText(text, 0);
        slot->TxChanged(1, 1, 1);
    }
    // The slot shows the committed text itself; the editor over it goes away.
    textEntry_->Hide(1);
    return kNoErr;
}

void CWWWDialog::StopTyping()
{
    // Suspending is what commits the text: the editor's suspended note arrives at CommitTextEntry,
    // which also hides it. The second test catches an editor that is still visible without being
    // active.
    if (textEntry_ && textEntry_->TeActive()) textEntry_->TeSuspend(0, kErrNo, 0);
    if (textEntry_ && textEntry_->Visible()) textEntry_->Hide(1);
}

long CWWWDialog::StartTyping(long slot, CElement **taken, CElement *element)
{
    if (!textEntry_ || !textEntry_->TeRunning()) return kNoErr;
    if (taken) *taken = element;
    StopTyping();
    PlaceTextEntry(slot);
    // Changed only after StopTyping, because the commit reads editingSlot_. If it were set
    // earlier, pressing the link slot while typing an e-mail address would put that address into
    // the link slot.
    editingSlot_ = slot;
    CTxElement *target = slot == kLinkSlot ? linkSlot_ : emailSlot_;
    textEntry_->TeSet(target->TxText().c_str(), 1);
    textEntry_->Show(1);
    textEntry_->ToFront();
    textEntry_->TeResume();
    return kNoErr;
}

// Bound to the root only. It reports the press as taken and changes nothing else, not even a
// running text entry.
long CWWWDialog::ClaimPress(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (!Of(element)) return kNoErr;
    if (taken) *taken = element;
    return kNoErr;
}

long CWWWDialog::OnEmailSlot(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CWWWDialog *dialog = Of(element);
    return dialog ? dialog->StartTyping(kEmailSlot, taken, element) : kNoErr;
}

long CWWWDialog::OnWebSlot(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CWWWDialog *dialog = Of(element);
    return dialog ? dialog->StartTyping(kLinkSlot, taken, element) : kNoErr;
}

long CWWWDialog::OnTemplateSlot(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CWWWDialog *dialog = Of(element);
    if (!dialog || !dialog->templates_ || dialog->templates_->Count() == 0) return kNoErr;
    dialog->StopTyping();
    // Steps round the list: with three templates the index goes 0, 1, 2, 0. The count was tested
    // above, since a remainder by zero is undefined.
    long index = (long(element->UserData(1)) + 1) % dialog->templates_->Count();
    element->SetUserData(1, index);
    dialog->ShowTemplate(index);
    if (taken) *taken = element;
    return kNoErr;
}

long CWWWDialog::OnScaleToggle(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CWWWDialog *dialog = Of(element);
    if (!dialog) return kNoErr;
    if (taken) *taken = element;
    auto *toggle = dialog->scaleToggle_;
    // A press while the toggle is not fully opaque changes nothing, but it has already been
    // reported as taken.
    if (toggle->ImOpacity() != 1.0f) return kNoErr;
    dialog->StopTyping();
    // The image index is the setting itself. Export reads it back: 0 means 640 x 480 pages,
    // anything else 320 x 240.
    toggle->SetImage(toggle->ImageIndex() == 0 ? 1 : 0, 0, 1, 1, 1);
    return kNoErr;
}

// Returns 1 only when TrackButtonPress confirms the press; otherwise the panel stays open and the
// caller must not act. Typing is committed before that is known, so even an abandoned press ends
// the entry.
long CWWWDialog::Close(CElement *button, CElement **taken)
{
    if (taken) *taken = button;
    StopTyping();
    if (!TrackButtonPress(button)) return 0;
    if (auto *image = dynamic_cast<CImElement *>(button)) image->SetImage(0, 0, 1, 1, 1);
    SetShown(0);
    if (Usable(root_)) root_->Hide(1);
    return 1;
}

long CWWWDialog::OnWebCancel(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    if (CWWWDialog *dialog = Of(element)) dialog->Close(element, taken);
    return kNoErr;
}

long CWWWDialog::OnWebOk(CElement *element, CElement **taken, C2iVector, const CPlatformEvent &)
{
    CWWWDialog *dialog = Of(element);
    if (!dialog || !dialog->Close(element, taken)) return kNoErr;
    const long result = dialog->Export();
    // The notices for no pictures or a missing template are shown inside Export, which then
    // returns kNoErr, so they bring up no second message here.
    if (result != kNoErr && result != kErrCancelled)
        EngineMessages::Notify(FailureMessage(dialog->lastFailure_));
    return kNoErr;
}

std::string CWWWDialog::FailureMessage(CHtml::EStep step)
{
    switch (step) {
    case CHtml::EStep::kTemplate: return EngineMessages::AppText(kTemplateDamaged);
    case CHtml::EStep::kPicture: return EngineMessages::AppText(kPictureNotWritten);
    // This also covers kNone: an error from choosing or setting the output folder comes before any
    // page is written, so no failed step has been recorded.
    default: return EngineMessages::AppText(kPagesNotWritten);
    }
}

long CWWWDialog::Export()
{
    lastFailure_ = CHtml::EStep::kNone;
    CNanoFilmstrip *strip = NanoFilmstrip();
    const long n = strip ? strip->CountUsedSlides() : 0;
    if (n == 0) {
        EngineMessages::Notify(EngineMessages::AppText(kNoPictures));
        return kNoErr;
    }
    // Only text already committed to the slots is exported. OnWebOk ensures this through Close;
    // another caller has to call StopTyping first.
    const std::string link = linkSlot_ ? linkSlot_->TxText() : "";
    const std::string email = emailSlot_ ? emailSlot_->TxText() : "";
    const bool small = scaleToggle_ && scaleToggle_->ImageIndex() != 0;

    // The template found by the walk, in whichever folder it lies.
    const CFileSp *chosen = templates_ ? templates_->Template(TemplateIndex()) : nullptr;
    // Exists answers with a result code, so kNoErr means the file is there. It is asked again
    // because the list dates from Init and a template may have been removed since.
    if (!chosen || CFile::Exists(*chosen) != kNoErr) {
        EngineMessages::Notify(EngineMessages::AppText(kTemplateMissing));
        return kNoErr;
    }
    CFileSp folder;
    if (long err = CPlatform::GetDirectory(kFolderPrompt, folder)) return err;
    if (Usable(root_) && root_->Canvas()) root_->Canvas()->Repaint(nullptr);

    auto html = std::make_unique<CHtml>(*chosen);
    if (long err = html->SetOutputFolder(folder)) return err;
    html->askBeforeOverwriting = 1;
    html->pictureWidth = small ? 320 : 640;
    html->pictureHeight = small ? 240 : 480;

    const std::string prefix = EngineMessages::AppText(kPagePrefix);
    const std::string slideWord = EngineMessages::AppText(kProgressSlide);
    const std::string ofWord = EngineMessages::AppText(kProgressOf);
    CProgress progress(n, "");
    html->CopyReferencedFiles();
    long i = 0;
    // Slots without a picture are passed over and do not advance i, so pages are numbered without
    // gaps: pictures in slots 0, 2 and 5 become pages 1, 2 and 3.
    for (long slot = 0; slot < strip->SlotCount(); ++slot) {
        CSeqElement *slide = strip->SlideAt(slot);
        if (!slide || !slide->ImageLink()) continue;
        ++i;
        char text[1100];
        std::snprintf(text, sizeof text, "%s %ld %s %ld.", slideWord.c_str(), i, ofWord.c_str(), n);
        progress.Advance(1, text);
        // With three pages, page 1 gets only a forward link, page 2 both, page 3 only a back link.
        // This relies on n counting the same slides as this loop; a larger n would give the last
        // page a link to a page never written.
        html->backOn = i >= 2 ? CHtml::SetText(html->backText, CHtml::PageFileName(prefix.c_str(), i - 1).c_str()) : 0;
        html->forwardOn = i < n ? CHtml::SetText(html->forwardText, CHtml::PageFileName(prefix.c_str(), i + 1).c_str()) : 0;
        html->mailtoOn = CHtml::SetText(html->mailtoText, email.c_str());
        html->linkOn = CHtml::SetText(html->linkText, link.c_str());
        html->totalFrames = n;
        html->orientation = slide->matrix;
        html->SetImageLink(*slide->ImageLink());
        if (long err = html->WritePage(CHtml::PageFileName(prefix.c_str(), i).c_str(), i)) {
            // Kept because the returned code alone does not say which step failed, and OnWebOk
            // picks its message by the step.
            lastFailure_ = html->FailedStep();
            return err;
        }
    }
    return kNoErr;
}
