/*
 * Runs a panel of volume, CD and wave sliders that changes the mixer's levels live and stores them
 * in a slide when Done is pressed. The constructor attaches the body hidden, finds its knobs and
 * tracks and ties the element handlers to the dialog through user data. LoadGlobalLevels then sets
 * the knobs from the mixer and shows the body. A drag moves a knob and writes the mixer on every
 * pass, while PressDone works the levels out again from the knob positions, so those positions are
 * the state the two share.
 */
#include "effects/CMixerDialog.h"

#include "effects/RoomElements.h"
#include "engine/common/CMixer.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CImElement.h"
#include "shell/kit/ButtonPress.h"
#include "shell/kit/CUITrans.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int32_t kBodyX = 205, kBodyY = 50;
// Pairs with the mixer level 0.5 that DragKnob writes for a Command press; change the two
// together.
constexpr int32_t kMiddleLevel = 127;
constexpr float kHideSeconds = 0.4f, kShowSeconds = 0.2f;
// Indexed by Line, like kTrackNames, knobs_ and tracks_, so the order of entries must match that
// enum.
const char *const kKnobNames[CMixerDialog::kLines] = {"volume slider|mixer button", "cd slider|mixer button",
                                                      "wave slider|mixer button"};
const char *const kTrackNames[CMixerDialog::kLines] = {"volume slider|mixer slider", "cd slider|mixer slider",
                                                       "wave slider|mixer slider"};

CMixer *TheMixer()
{
    CSoundMgr *manager = GetSoundMgr();
    CMixer *mixer = manager ? manager->Mixer() : nullptr;
    return mixer && mixer->IsValid() ? mixer : nullptr;
}

// The slot depends on the element: Done keeps the dialog in 1, but a knob keeps its track there
// and the dialog in 2. Null tells the handler to do nothing more than take the press.
CMixerDialog *DialogOf(CElement *element, int slot)
{
    if (!LiveElement(element)) return nullptr;
    auto *dialog = reinterpret_cast<CMixerDialog *>(element->UserData(slot));
    return dialog && dialog->IsValid() ? dialog : nullptr;
}

long Take(CElement *element, CElement **taken)
{
    if (taken) *taken = element;
    return kNoErr;
}

long OnMixerBody(CElement *body, CElement **taken, C2iVector, const CPlatformEvent &) { return Take(body, taken); }

long OnMixerKnob(CElement *knob, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Take(knob, taken);
    CMixerDialog *dialog = DialogOf(knob, 2);
    return dialog ? dialog->DragKnob(knob) : kNoErr;
}

long OnMixDone(CElement *done, CElement **taken, C2iVector, const CPlatformEvent &)
{
    Take(done, taken);
    CMixerDialog *dialog = DialogOf(done, 1);
    return dialog ? dialog->PressDone() : kNoErr;
}

} // namespace

CMixerDialog::CMixerDialog(CElement *parent, CResourceEnv *env)
{
    if (!LiveElement(parent) || !env) return;
    body_ = CImElement::CreateFromRes("mixer body", env);
    if (!body_ || !body_->IsValid()) {
        delete body_;
        body_ = nullptr;
        return;
    }
    body_->Hide(0);
    // Until this succeeds the dialog must delete the body itself. Afterwards the body belongs to
    // the parent's tree, so the later failures just return and leave its removal to the
    // destructor.
    if (parent->AddDescendent(body_, kBodyPriority) != kNoErr) {
        delete body_;
        body_ = nullptr;
        return;
    }
    body_->SetButtonHandler(OnMixerBody);
    if (FindBelow(body_, "mix done", done_)) return;
    for (int k = 0; k < kLines; ++k)
        if (FindBelow(body_, kKnobNames[k], knobs_[k]) || FindBelow(body_, kTrackNames[k], tracks_[k])) return;
    done_->SetUserData(0, 1);
    done_->SetUserData(1, reinterpret_cast<intptr_t>(this));
    done_->SetButtonHandler(OnMixDone);
    for (int k = 0; k < kLines; ++k) {
        knobs_[k]->SetUserData(0, 1);
        knobs_[k]->SetUserData(1, reinterpret_cast<intptr_t>(tracks_[k]));
        knobs_[k]->SetUserData(2, reinterpret_cast<intptr_t>(this));
        knobs_[k]->SetButtonHandler(OnMixerKnob);
    }
    // Pixels per level step, measured on the volume line and used for all three, so the tracks are
    // expected to share one travel.
    scale_ = float(Travel(kVolume)) / float(kLevelSteps);
    body_->SetLocation(C2iVector{kBodyX, kBodyY}, 0);
    valid = 1;
}

CMixerDialog::~CMixerDialog()
{
    valid = 0;
    // The parent destroys the body it holds; the live check covers a body that went earlier with
    // its tree.
    if (LiveElement(body_) && body_->Parent()) body_->Parent()->DestroyDescendent(body_, 1);
    body_ = nullptr;
}

int32_t CMixerDialog::Travel(Line line) const
{
    const CElement *knob = Knob(line), *track = Track(line);
    if (!LiveElement(knob) || !LiveElement(track)) return 0;
    return track->Location().Width() - knob->Location().Width();
}

// Truncates, as KnobLevel does, so a round trip can lose a step: with a scale of 0.5, level 3
// gives x 1, which reads back as level 2.
int32_t CMixerDialog::KnobX(int32_t level) const
{
    if (!(scale_ > 0.0f)) return 0;
    return int32_t(std::trunc(float(std::clamp(level, 0, kLevelSteps)) * scale_));
}

int32_t CMixerDialog::KnobLevel(Line line) const
{
    const CElement *knob = Knob(line);
    if (!(scale_ > 0.0f) || Travel(line) <= 0 || !LiveElement(knob)) return 0;
    return std::clamp(int32_t(std::trunc(float(knob->Location().left) / scale_)), 0, kLevelSteps);
}

void CMixerDialog::PlaceKnob(Line line, int32_t x)
{
    CElement *knob = Knob(line);
    if (!LiveElement(knob)) return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, Travel(line)));
    knob->SetLocation(C2iVector{x, knob->Location().top}, 1);
}

int CMixerDialog::LineOfKnob(const CElement *knob) const
{
    for (int k = 0; k < kLines; ++k)
        if (knobs_[k] == knob) return k;
    return -1;
}

long CMixerDialog::SetLine(Line line, float level)
{
    CMixer *mixer = TheMixer();
    if (!mixer) return kErrMemory;
    switch (line) {
    case kVolume: return mixer->SetMasterVolume(level, level);
    case kCD: return mixer->SetCDVolume(level, level);
    default: return mixer->SetWaveVolume(level, level);
    }
}

long CMixerDialog::LoadGlobalLevels()
{
    CMixer *mixer = TheMixer();
    if (!valid || !mixer) return kErrMemory;
    const MixerLine lines[kLines] = {MixerLine::Master, MixerLine::Cd, MixerLine::Wave};
    const CMixer::LineKind kinds[kLines] = {CMixer::kMaster, CMixer::kCD, CMixer::kWave};
    for (int k = 0; k < kLines; ++k) {
        // The stored speaker level stands if ReadVolume leaves left untouched. The knob follows
        // the left channel alone, whereas SetLine writes one level to both.
        float left = mixer->Speakers(kinds[k]).left, right = 0.0f;
        mixer->ReadVolume(&left, &right, lines[k]);
        const int32_t level = std::min(kLevelSteps, int32_t(std::trunc(std::clamp(left, 0.0f, 1.0f) * kLevelSteps)));
        PlaceKnob(Line(k), KnobX(level));
    }
    return ShowWithTransition(body_, "Dissolve", kShowSeconds);
}

long CMixerDialog::Hide()
{
    if (!LiveElement(body_) || !body_->Visible()) return kNoErr;
    return HideWithTransition(body_, "Dissolve", kHideSeconds);
}

bool CMixerDialog::IsShown() const { return LiveElement(body_) && body_->Visible(); }

long CMixerDialog::DragKnob(CElement *knob)
{
    const int k = LineOfKnob(knob);
    if (k < 0 || !TheMixer()) return kErrMemory;
    const Line line = Line(k);
    if (CPlatform::CommandDown()) {
        PlaceKnob(line, KnobX(kMiddleLevel));
        return SetLine(line, 0.5f);
    }
    CElement *track = Track(line);
    const int32_t travel = Travel(line), half = knob->Location().Width() / 2;
    // Holds control until the buttons are released. Heartbeat lets other work run in between, so
    // both elements are checked again on each pass.
    while (CPlatform::EitherButtonDown() && LiveElement(track) && LiveElement(knob)) {
        const C2iVector p = track->KelvoDesktopToLocal(CPlatform::PointerLoc());
        // Centres the knob on the pointer within the track: with a travel of 100 and a knob 20
        // wide, a pointer at 70 gives x 60, which on the volume line becomes level 0.6.
        const int32_t x = travel > 0 ? std::min(travel, std::max(0, p.x - half)) : 0;
        if (x != knob->Location().left) PlaceKnob(line, x);
        // A slider without travel stands at 0; nothing is divided by a scale of 0.
        SetLine(line, scale_ > 0.0f && travel > 0 ? float(x) / scale_ / float(kLevelSteps) : 0.0f);
        CAppl::Heartbeat(1, 1, 0);
    }
    return kNoErr;
}

long CMixerDialog::PressDone()
{
    // A press that TrackButtonPress does not confirm leaves the panel open and the slide
    // unwritten.
    if (!TrackButtonPress(done_)) return kNoErr;
    done_->SetImage(0, 0, 1, 1, 1);
    Hide();
    // A slide deleted while the panel was open is no longer written.
    if (!slide_ || !SlideInSequence(slide_)) return kNoErr;
    CSoundFxData sound;
    // Reads the slide's whole sound record first so that its other fields survive when the three
    // levels are written back.
    slide_->GetSoundFx(sound);
    sound.masterLevel = KnobLevel(kVolume);
    sound.cdLevel = KnobLevel(kCD);
    sound.waveLevel = KnobLevel(kWave);
    slide_->SetSoundFx(sound);
    return kNoErr;
}
