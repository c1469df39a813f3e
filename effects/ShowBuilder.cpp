/*
 * Builds a slide show from six option rows and posts the call that plays it. The rows come from a
 * widget or from an array, both behind one function type. Pebbles are gathered into a table,
 * sorted and added to the sequence strip once a new show has been opened; the transition, delay,
 * sound and ending rows are then written onto the strip. That order matters, because those rows
 * act on slides that must already be there. The ending may leave a room number in a variable of
 * this file, which the posted call reads later.
 */
#include "effects/ShowBuilder.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleGlobals.h"
#include "collect/PlayFromSequence.h"
#include "effects/CNanoSorter.h"
#include "effects/CSSCWidget.h"
#include "effects/CTransFav.h"
#include "effects/CTransShuffle.h"
#include "effects/EditRoomState.h"
#include "engine/common/CCDController.h"
#include "engine/common/CRandSeed.h"
#include "engine/common/CSoundFxData.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CTimer.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CImElement.h"
#include "os/CFolderWalk.h"
#include "os/ProgramRand.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/MenuServices.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// These numbers index the array given to BuildShowFromRows and are passed to the widget's
// OptionValue, so their order must match both.
enum : long { kRowSource = 0, kRowOrder = 1, kRowTransitions = 2, kRowDelay = 3, kRowSound = 4, kRowEnding = 5 };
constexpr uint8_t kStateLeftOut = 0x20;
constexpr uint32_t kBlackPage = 0xFF000000u;
constexpr uint32_t kWhitePage = 0xFFFFFFFFu;

// The room the play after a build goes to (1 seq, 2 animate), -1 for none; set by every build.
long g_roomAfterPlay = -1;
CCFEntryParms g_playParms;

using RowValue = std::function<long(long row)>;

bool Alive(const CElement *e) { return e && CElement::IsLive(e); }

// Each image element of the surface, in element order.
template <class F> void EachImage(CElement *surface, F &&f)
{
    // A null or dead surface gives no element system, and the loop then visits nothing.
    CElSystem *system = Alive(surface) ? surface->Descendency() : nullptr;
    for (int32_t i = 0; system && i < system->Count(); ++i)
        if (auto *im = dynamic_cast<CImElement *>(system->Element(i))) f(im);
}

// The pebble's record with a link to work with, or null.
CPebbleInfo *UsableInfo(CImElement *pebble)
{
    CPebbleInfo *info = GetPebbleInfo(pebble);
    return info && info->IsValid() ? info : nullptr;
}

// Every slot holding a slide record, used or not.
template <class F> void EachSlide(CNanoFilmstrip &strip, F &&f)
{
    for (long i = 0; i < strip.SlotCount(); ++i)
        if (CSeqElement *slide = strip.SlideAt(i)) f(slide);
}

void SetTransitionName(CSeqElement *slide, const char *name)
{
    std::memset(slide->transitionName, 0, sizeof slide->transitionName);
    // At most kNameRead bytes are copied into the zeroed field, so a longer name is cut and a
    // shorter one is followed by zeros.
    std::memcpy(slide->transitionName, name, strnlen(name, CSeqElement::kNameRead));
}

// Only value 0 writes a speed, taken from the favourite with its name; the other values change the
// name and leave each slide's speed. An unknown value changes nothing.
void WriteTransitions(CNanoFilmstrip &strip, long value)
{
    static const char *const kRandomNames[5] = {"Page Curl", "WormHole", "Bubbles", "Ripple", "Lightburst"};
    switch (value) {
    case 0:
        EachSlide(strip, [](CSeqElement *slide) {
            const CTransFav &fav = TransitionFavourite(ProgramRand() % 5);
            SetTransitionName(slide, fav.name);
            slide->transitionSpeed = fav.speed;
        });
        break;
    case 1: {
        CTransShuffle shuffle;
        if (!shuffle.IsValid()) break;
        EachSlide(strip, [&](CSeqElement *slide) {
            const char *name = shuffle.NextTransition();
            // A drawn "Cut" is passed over once; the second draw is used as it comes.
            if (name && std::strcmp(name, "Cut") == 0) name = shuffle.NextTransition();
            // Without transition names the slides keep theirs.
            if (name) SetTransitionName(slide, name);
        });
        break;
    }
    case 2:
        EachSlide(strip, [](CSeqElement *slide) { SetTransitionName(slide, kRandomNames[ProgramRand() % 5]); });
        break;
    case 3: EachSlide(strip, [](CSeqElement *slide) { SetTransitionName(slide, "Dissolve"); }); break;
    case 4: EachSlide(strip, [](CSeqElement *slide) { SetTransitionName(slide, "Page Curl"); }); break;
    case 5: EachSlide(strip, [](CSeqElement *slide) { SetTransitionName(slide, "Cut"); }); break;
    default: break;
    }
}

void WriteDelays(CNanoFilmstrip &strip, long value)
{
    float seconds = 0.0f;
    switch (value) {
    // Returns before the timing fields are touched, so the strip and its slides keep the delays
    // they had.
    case 0: strip.clickToAdvance = 1; return;
    case 1: seconds = 0.0f; break;
    case 2: seconds = 2.0f; break;
    case 3: seconds = 5.0f; break;
    case 4: seconds = 10.0f; break;
    // Drawn once for the whole show, so the slides share one delay: a ProgramRand() of 37 gives 37
    // % 10 + 1 = 8 seconds.
    case 5: seconds = float(ProgramRand() % 10 + 1); break;
    default: return;
    }
    strip.clickToAdvance = 0;
    strip.delay = seconds;
    EachSlide(strip, [seconds](CSeqElement *slide) { slide->displayDelay = seconds; });
}

CCDController *CD()
{
    CSoundMgr *mgr = GetSoundMgr();
    return mgr ? mgr->CD() : nullptr;
}

// File number rand mod count of the sound folder, or false when the folder holds none.
bool PickWave(long folder, CFileSp &file)
{
    CSoundMgr *mgr = GetSoundMgr();
    if (!mgr) return false;
    mgr->MakeWaveCells(folder);
    const long count = mgr->FileCount();
    // Also keeps the remainder below from dividing by zero.
    if (count <= 0) return false;
    return mgr->GetFile(long(ProgramRand()) % count, &file) == kNoErr;
}

// Values 1 to 4 write to the first slide only, while 0 and 5 go through all slides. An empty strip
// is left alone.
void WriteSound(CNanoFilmstrip &strip, long value)
{
    CSoundFxData sound;
    CSeqElement *first = strip.SlotCount() > 0 ? strip.SlideAt(0) : nullptr;
    const uint32_t cd = CSoundFxData::kCDTrack | CSoundFxData::kContinue | CSoundFxData::kSoundSet;
    switch (value) {
    case 0:
        EachSlide(strip, [&](CSeqElement *slide) { slide->SetSoundFx(sound); });
        if (first) {
            first->sound.category = CSoundFxData::kCategoryNone;
            // Sets the fade bit and clears the sound-set bit on the first slide; its other flag
            // bits stay as SetSoundFx left them.
            first->sound.flags = (first->sound.flags | CSoundFxData::kFadePrevious) & ~uint32_t(CSoundFxData::kSoundSet);
        }
        break;
    case 1:
    case 2:
    case 3: {
        if (!first) break;
        sound.category = CSoundFxData::kCategoryCD;
        sound.flags |= cd;
        CCDController *controller = CD();
        // A disc put in since the controller last looked.
        if (controller && value != 1 && !controller->IsOpen()) controller->Open();
        if (value == 1) {
            sound.cdTrack = 1;
        } else if (value == 2) {
            const long tracks = controller ? controller->TrackCount() : 0;
            // The clock is the seed, so builds made at different times can land on different
            // tracks.
            sound.cdTrack = int32_t(BuilderCDTrack(uint32_t(CTimer::NowMilliSeconds()), tracks));
        } else {
            const long current = controller ? controller->CurrentTrack() : 0;
            // No controller, or a current track of 0, falls back to track 1.
            sound.cdTrack = int32_t(current != 0 ? current : 1);
        }
        first->SetSoundFx(sound);
        break;
    }
    case 4: {
        if (!first) break;
        sound.category = 1;
        sound.flags |= CSoundFxData::kLoop | CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
        CFileSp file;
        // Without a file to pick, the first slide keeps the sound it had.
        if (!PickWave(1, file)) break;
        sound.SetFile(file);
        first->SetSoundFx(sound);
        break;
    }
    case 5:
        sound.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
        // One sound record is reused for all slides: the flags stay while category and file are
        // overwritten each time. A slide whose drawn category holds no file keeps its own sound.
        EachSlide(strip, [&](CSeqElement *slide) {
            const long category = ProgramRand() % 5;
            CFileSp file;
            if (!PickWave(category, file)) return;
            sound.category = int32_t(category);
            sound.SetFile(file);
            slide->SetSoundFx(sound);
        });
        break;
    default: break;
    }
}

void WriteEnding(CNanoFilmstrip &strip, long value, long gathered)
{
    switch (value) {
    case 0: strip.loop = 0; break;
    case 1:
    case 2:
        // A page that cannot be made leaves the show without it; the build goes on.
        strip.InsertNewPage(value == 1 ? kBlackPage : kWhitePage, gathered);
        strip.loop = 0;
        break;
    case 3: strip.loop = 1; break;
    case 4:
        strip.loop = 0;
        g_roomAfterPlay = 1;
        break;
    case 5:
        strip.loop = 0;
        g_roomAfterPlay = 2;
        break;
    default: break;
    }
}

// A table as the build makes it: room for 50, growing by 10.
std::unique_ptr<CPebbleTable> NewPebbleTable()
{
    auto table = std::unique_ptr<CPebbleTable>(new (std::nothrow) CPebbleTable(nullptr, 50, 10, 1.0f));
    if (table && !table->IsValid()) table.reset();
    return table;
}

// Sources 0 to 3 choose by state or kind, 4 and 5 by file size; another value ends the build with
// kErrGeneric before a new show is opened.
long Gather(CElement *surface, long source, CPebbleTable &table)
{
    switch (source) {
    case 0:
    case 1:
    case 2:
    case 3: return GatherPebblesByState(surface, source, table);
    case 4: return GatherPebblesUnderSize(surface, table, kBuilderSmallFileBytes);
    case 5: return GatherPebblesUnderSize(surface, table, kBuilderMediumFileBytes);
    default: return kErrGeneric;
    }
}

long Build(const RowValue &row, CSSCWidget *widget)
{
    if (!EditRoomStateLoaded()) LoadEditRoomState(nullptr);
    auto table = NewPebbleTable();
    if (!table) return kErrMemory;
    // Gathering comes before NewShow, so an error or an empty choice ends the build without
    // replacing the open show.
    if (long err = Gather(PebbleSurfaceElement(), row(kRowSource), *table)) return err;
    if (table->Count() == 0) {
        AskTablet(AppStringCopy(kStrNothingToBuild).c_str(), 0);
        return kNoErr;
    }
    CNanoSorter sorter(table.get());
    if (!sorter.IsValid()) return kErrMemory;
    // A cancelled new show is a normal end, not an error; nothing has been sorted or added at this
    // point.
    if (MenuCalls::NewShow(1) == kErrCancelled) return kNoErr;
    sorter.Sort(row(kRowOrder));

    // Read now because the table is released before the ending row needs the count.
    const long gathered = long(table->Count());
    CPebbleSysOps *ops = PebbleOps();
    {
        // Each add moves the strips' current slide and redraws them: painted once when all are in.
        CRedrawBatch batch(PebbleSurfaceElement());
        for (size_t i = 0; i < table->Count(); ++i) {
            CImElement *pebble = (*table)[i];
            // A pebble that adds nothing is passed over.
            if (ops && Alive(pebble)) ops->AddPebbleToSequence(pebble, 0, 0);
        }
    }
    table.reset();

    CNanoFilmstrip *strip = NanoFilmstrip();
    if (!strip) return kNoErr;
    strip->changed = 0;
    strip->BuildThumbs();
    if (widget) widget->builtFlag = 1;

    // The ending row is kept for last, so a black or white page it inserts does not receive the
    // transition, delay or sound written here.
    for (long r : {kRowTransitions, kRowDelay, kRowSound}) ApplyBuildRow(*strip, r, row(r), gathered);
    // Only endings 4 and 5 set a room, so without this reset a room chosen by an earlier build
    // would still apply.
    g_roomAfterPlay = -1;
    ApplyBuildRow(*strip, kRowEnding, row(kRowEnding), gathered);
    // The ending's page counts as part of the built show, not as a change of it.
    strip->changed = 0;
    strip->settingsKnown = 1;
    // Playing is posted, not called, so it starts from the queue after the build has handed it
    // over.
    CAppl::PostToASQ(PlayBuiltShow, &g_playParms);
    return kNoErr;
}

} // namespace

long BuildShowAutomatically(CSSCWidget *widget)
{
    if (!widget) return kNoErr;
    return Build([widget](long row) { return widget->OptionValue(row); }, widget);
}

long BuildShowFromRows(const long (&rows)[6], CSSCWidget *widget)
{
    // The array is held by reference, which works because Build reads its rows before it returns.
    // A row number outside 0 to 5 reads as 0.
    return Build([&rows](long row) { return row >= 0 && row < 6 ? rows[row] : 0; }, widget);
}

void ApplyBuildRow(CNanoFilmstrip &strip, long row, long value, long gathered)
{
    // The source and order rows have no case here, since Build uses them before the strip is
    // filled.
    switch (row) {
    case kRowTransitions: WriteTransitions(strip, value); break;
    case kRowDelay: WriteDelays(strip, value); break;
    case kRowSound: WriteSound(strip, value); break;
    case kRowEnding: WriteEnding(strip, value, gathered); break;
    default: break;
    }
}

long PlayBuiltShow(CCFEntryParms *)
{
    // When nothing is played, the room change is dropped as well.
    if (!PlaySequenceIfAny()) return kNoErr;
    if (g_roomAfterPlay > 0) MenuCalls::RequestRoom(g_roomAfterPlay);
    return kNoErr;
}

long BuiltShowRoomAfterPlay() { return g_roomAfterPlay; }

long GatherPebblesByState(CElement *surface, long source, CPebbleTable &table)
{
    if (source < 0 || source > 3) return kErrGeneric;
    EachImage(surface, [&](CImElement *pebble) {
        const uint8_t state = pebble->State0();
        bool take = false;
        // For pebbles with states 0, 1 and 0x20, source 0 takes the first two, source 1 only the
        // second and source 2 only the first. Source 3 ignores the state and looks at the record's
        // kind.
        switch (source) {
        case 0: take = state != kStateLeftOut; break;
        case 1: take = state != 0 && state != kStateLeftOut; break;
        case 2: take = state == 0; break;
        default: {
            CPebbleInfo *info = UsableInfo(pebble);
            take = info && info->kind == kPebblePage;
            break;
        }
        }
        // A pebble the table cannot grow for is left out.
        if (take) table.Append(size_t(1), pebble);
    });
    return kNoErr;
}

long GatherPebblesUnderSize(CElement *surface, CPebbleTable &table, uint64_t limit)
{
    EachImage(surface, [&](CImElement *pebble) {
        CPebbleInfo *info = UsableInfo(pebble);
        if (!info || !info->link) return;
        FileFacts facts;
        if (CFolderWalk::Facts(info->link->FileSpec().PosixPath(), facts) != kNoErr) return;
        // The limit itself is excluded: a file of exactly that many bytes is left out, as are
        // pebbles without a link or whose file facts cannot be read.
        if (facts.size < limit) table.Append(pebble);
    });
    return kNoErr;
}

long BuilderCDTrack(uint32_t milliseconds, long trackCount)
{
    // With no disc or an unknown count the answer is track 1, which also keeps the scaling below
    // to positive counts.
    if (trackCount <= 0) return 1;
    CRandSeed generator;
    generator.Seed(milliseconds);
    const uint64_t r = NextPlacementRandom(&generator);
    // Scales a 32-bit random number to 1 .. trackCount by its high part: r = 0x80000000 with 10
    // tracks gives 5, plus 1 is track 6. The 64-bit product keeps the multiplication from
    // overflowing.
    return long((r * uint64_t(trackCount)) >> 32) + 1;
}
