// One slide of a stand-alone show as the player reads it: picture links, display time, orientation,
// the transition to the next slide and the slide's sound.
//
// Unlike the authoring program's slides, the player's own the links they hold: ReleaseLinks deletes them.
#pragma once

#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CBaseObject.h"

#include <cstddef>
#include <cstdint>

class CStack;

namespace player {

class CImLink;

class CSeqElement : public CBaseObject {
public:
    static constexpr size_t kBlockSize = 328;
    static constexpr size_t kNameField = 256;
    // Names are held as the editing dialogs hold them: 63 characters and a terminator.
    static constexpr size_t kNameChars = 64;

    CSeqElement();
    ~CSeqElement() override;
    CSeqElement(const CSeqElement &) = delete;
    CSeqElement &operator=(const CSeqElement &) = delete;

    // Reads one slide record. A link is owned by the slide only once it is stored in it; a failed read
    // deletes what it made and returns the code.
    long Pop(CStack &stack);

    // Only store the link (the slide then owns it); no thumbnail, no check.
    void SetImageLink(CImLink *link) { imageLink_ = link; }
    void SetArchivedImageLink(CImLink *link) { archivedLink_ = link; }
    // Deletes both links and clears them; 0.
    long ReleaseLinks();

    // The archived link when the slide uses it, else the picture link; null for an empty slot.
    CImLink *ImageLink() const { return usesArchived_ ? archivedLink_ : imageLink_; }
    CImLink *PictureLink() const { return imageLink_; }
    CImLink *ArchivedLink() const { return archivedLink_; }
    bool UsesArchived() const { return usesArchived_ != 0; }

    const char *TransitionName() const { return transitionName_; }
    // As stored; playback takes the Effective forms.
    float StoredSpeed() const { return speed_; }
    float StoredDelay() const { return delay_; }
    // The speed within 0 .. 1, and the delay with a negative or non-finite value counted as 0: values from
    // a file drive the timing.
    float EffectiveSpeed() const;
    float EffectiveDelay() const;
    // m00, m01, m10, m11; the identity when a stored entry is not finite.
    void Orientation(float out[4]) const;
    const CSoundFxData &Sound() const { return sound_; }

private:
    long PopLink(CStack &stack, CImLink *&out);
    long PopBlock(CStack &stack);

    float delay_ = 5.0f;
    float matrix_[4] = {1, 0, 0, 1};
    CImLink *imageLink_ = nullptr;
    CImLink *archivedLink_ = nullptr;
    uint8_t usesArchived_ = 0;
    char transitionName_[kNameChars] = {};
    float speed_ = 0.5f;
    CSoundFxData sound_;
};

}  // namespace player
