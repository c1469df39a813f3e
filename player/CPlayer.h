// The player's page changer: one NextPage call per advance request, from the first page on, with the
// leaving page's out-animations, a transition plug-in and the new page's sound and in-animations.
//
// Everything is drawn into the target picture (the picture canvas's image) and blitted to the drawing
// destination. The pages come from the read-ahead cache, which the first page change starts.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/ui/CScreenOutput.h"
#include "player/CReadAheadCache.h"

#include <cstddef>
#include <cstdint>

class CBaseTransition;
class CImage;
struct STransUpdate;

namespace player {

class CImTransMgr;
class CPage;
class CShow;

class CPlayer : public CBaseObject {
public:
    static constexpr size_t kNameBytes = 64;
    static constexpr const char *kCutName = "Cut";
    // The first call's result when not one page of the show can be drawn (the player is then stopped).
    static constexpr long kNoPageShown = 2;

    CPlayer(CShow *show, void *destination, int32_t offsetX, int32_t offsetY, uint8_t spare, uint8_t loop,
            uint8_t clickToAdvance);
    // Stops the cache when that was not done yet.
    ~CPlayer() override;
    CPlayer(const CPlayer &) = delete;
    CPlayer &operator=(const CPlayer &) = delete;

    // The first call shows the first page that can be drawn; each later one moves by the pending step or
    // jump of the playback's requests, passing over pages that cannot be drawn in the direction of
    // travel. 0, 6 (no transition name), 9 (start failure), kNoPageShown or a step's code.
    long NextPage(CImTransMgr *transitions, CImage *target, long firstPage);
    // 0 or a failure code (every picture and the loader freed; the player is then not valid).
    long Start(CImTransMgr *transitions, CImage *target, long firstPage);
    long RunTransition(CImTransMgr *transitions, CImage *target, const char *name, float speed);
    long AnimatePageText(CImage *target, bool in);
    // A step's update list: output areas from target, the two pictures' from from and to.
    void BlitTransitionUpdates(CImage *target, CImage *from, CImage *to, CBaseTransition *transition);
    void BlitPage(CImage *picture);
    void BlitRect(CImage *picture, const STransUpdate &entry);
    // The current page's transition name; 0, or 6 without a current page.
    long CurrentTransitionName(char name[kNameBytes]);
    // Stops the loader, frees the cache and the work pictures; the player is not valid afterwards.
    long Stop();

    bool Running() const { return running_ != 0; }
    uint8_t ClickToAdvance() const { return clickToAdvance_; }
    void SetClickToAdvance(uint8_t on) { clickToAdvance_ = on ? 1 : 0; }
    uint8_t Loop() const { return loop_; }
    long CurrentIndex() const { return current_; }
    CPage *CurrentPage() const;
    CReadAheadCache &Cache() { return cache_; }
    // Page changes whose page was not ready in the cache, so that the main thread waited for the loader.
    long PageWaits() const { return pageWaits_; }

private:
    // Waits in the cache for the current page, passing over pages that failed in the direction of travel.
    // 0 and the slot's picture, or no picture for the page on screen; 2 when no page can be shown; 24
    // when the show ended on the way.
    long WaitForPage(CImage *&picture, int &slot, long leaving);
    // The index within the show by the loop rule; false when a show that does not loop ran out.
    bool Settle(long &index, bool &ended) const;

    uint8_t running_ = 0;
    void *destination_ = nullptr;
    int32_t offsetX_ = 0, offsetY_ = 0;
    CShow *show_ = nullptr;
    uint8_t loop_ = 0;
    uint8_t spare_ = 0;
    uint8_t clickToAdvance_ = 0;
    long current_ = 0;
    int32_t direction_ = 1;
    CImage *oldPicture_ = nullptr;
    CImage *newPicture_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    long pageWaits_ = 0;
    // The output of the transition running; it may hold opaque copies of the two pictures.
    CScreenOutput output_;
    CReadAheadCache cache_;
};

}  // namespace player
