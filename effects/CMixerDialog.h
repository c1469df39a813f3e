// The mixer panel inside the sound effect dialog: master, CD and wave sliders that change the program's
// mixer lines at once, and a done button that writes the three knob positions into one slide as levels.
//
// A knob x pixels from the start of its track stands for level x / scale (0 .. 255), the scale being the
// volume slider's travel / 255. A slider whose track is no wider than its knob has no travel: it stands
// at level 0 and nothing is divided by its scale.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"

#include <cstdint>

class CElement;
class CImElement;
class CResourceEnv;
class CSeqElement;

class CMixerDialog : public CBaseObject {
public:
    enum Line : int { kVolume = 0, kCD = 1, kWave = 2, kLines = 3 };
    static constexpr int32_t kLevelSteps = 255;
    static constexpr long kBodyPriority = 0x50000;

    // Makes the panel from "mixer body" in the environment, hidden, under the parent at (205, 50). Stays
    // invalid when the body or one of its elements cannot be had.
    CMixerDialog(CElement *parent, CResourceEnv *env);
    ~CMixerDialog() override;
    CMixerDialog(const CMixerDialog &) = delete;
    CMixerDialog &operator=(const CMixerDialog &) = delete;

    // The knobs at the computer's present mix, then the panel shows. 9 without a sound manager or mixer.
    long LoadGlobalLevels();
    long Hide();
    bool IsShown() const;
    // The slide the done button writes to, or null.
    void SetSlide(CSeqElement *slide) { slide_ = slide; }
    CSeqElement *Slide() const { return slide_; }

    // The level a knob stands for (0 .. 255), and where a level puts it.
    int32_t KnobLevel(Line line) const;
    int32_t KnobX(int32_t level) const;
    float Scale() const { return scale_; }
    CImElement *Body() const { return body_; }
    CElement *Knob(Line line) const { return line >= 0 && line < kLines ? knobs_[line] : nullptr; }
    CElement *Track(Line line) const { return line >= 0 && line < kLines ? tracks_[line] : nullptr; }
    CImElement *DoneButton() const { return done_; }

    // The element handlers' work.
    long DragKnob(CElement *knob);
    long PressDone();

private:
    int LineOfKnob(const CElement *knob) const;
    // The knob's travel along its track; 0 or less when the track is no wider than the knob.
    int32_t Travel(Line line) const;
    void PlaceKnob(Line line, int32_t x);
    long SetLine(Line line, float level);

    float scale_ = 1.0f;
    CSeqElement *slide_ = nullptr;
    CImElement *body_ = nullptr;
    CElement *knobs_[kLines] = {};
    CElement *tracks_[kLines] = {};
    CImElement *done_ = nullptr;
};
