// The out room's web export dialog on "htmlDialog": an e-mail address and a web link typed into two slots,
// a template slot that cycles through the templates found at start-up, a picture size toggle, OK and
// Cancel. OK asks for an output folder and writes one page per used slide through CHtml.
#pragma once

#include "effects/CHtml.h"
#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/KelvoEvents.h"

#include <cstdint>
#include <string>

class CElement;
class CHtmlWalk;
class CImElement;
class CTeCanvas;
class CTxElement;

class CWWWDialog : public CBaseObject {
public:
    // The text entry canvas's slots.
    enum : long { kEmailSlot = 0, kLinkSlot = 1 };

    CWWWDialog();
    ~CWWWDialog() override;
    CWWWDialog(const CWWWDialog &) = delete;
    CWWWDialog &operator=(const CWWWDialog &) = delete;

    // Finds the templates and binds the panel. 0; 6 no template (string 63 is shown) or an empty root;
    // 9 no list, canvas or root; 14 a missing element; the resource set-up's codes.
    long Init(CElement *root);
    void Open();
    // Moves the text entry canvas over the slot (0 e-mail, 1 link) while the dialog is shown.
    void PlaceTextEntry(long slot);
    // The canvas's notification: 1026 commits its text into the slot being edited, unless it is empty.
    long CommitTextEntry(long note);
    // Writes the pages. 0 (also when there is nothing to write, after a message), 24 when the user
    // cancelled, or the first failure's code.
    long Export();
    // Commits a running entry and puts the editor away: before anything else in the dialog happens, and
    // when the room goes.
    void StopTyping();

    // The web-dialog-shown byte: set by Open, cleared by OK and Cancel.
    static bool Shown();
    static void SetShown(uint8_t shown);

    // What a failed export tells the user: the message of its failed step.
    static std::string FailureMessage(CHtml::EStep step);

    static long ClaimPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnEmailSlot(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnWebSlot(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnTemplateSlot(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnScaleToggle(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnWebCancel(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
    static long OnWebOk(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);

    CElement *Root() const { return root_; }
    CTxElement *EmailSlot() const { return emailSlot_; }
    CTxElement *LinkSlot() const { return linkSlot_; }
    CTxElement *TemplateSlot() const { return templateSlot_; }
    CImElement *ScaleToggle() const { return scaleToggle_; }
    CImElement *OkButton() const { return okButton_; }
    CImElement *CancelButton() const { return cancelButton_; }
    CTeCanvas *TextEntry() const { return textEntry_; }
    CHtmlWalk *Templates() const { return templates_; }
    long TemplateIndex() const;
    // The step the last export failed in.
    CHtml::EStep LastFailure() const { return lastFailure_; }

private:
    static CWWWDialog *Of(CElement *element);
    static long TextEntryNote(CTeCanvas *editor, long note, void *data);
    long StartTyping(long slot, CElement **taken, CElement *element);
    void ShowTemplate(long index);
    long Close(CElement *button, CElement **taken);

    CElement *root_ = nullptr;
    CElement *frame_ = nullptr;
    CElement *emailLabel_ = nullptr;
    CTxElement *emailSlot_ = nullptr;
    CElement *linkLabel_ = nullptr;
    CTxElement *linkSlot_ = nullptr;
    CElement *templateLabel_ = nullptr;
    CTxElement *templateSlot_ = nullptr;
    CImElement *scaleToggle_ = nullptr;
    CTeCanvas *textEntry_ = nullptr;
    long editingSlot_ = kEmailSlot;
    CImElement *okButton_ = nullptr;
    CImElement *cancelButton_ = nullptr;
    CHtmlWalk *templates_ = nullptr;
    CHtml::EStep lastFailure_ = CHtml::EStep::kNone;
};
