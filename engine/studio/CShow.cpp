/*
 * Turns a slide table into the list of pages that playback steps through. The constructor first
 * lets AskAboutMissingFiles run its prompts, then walks the slots, has MakePage choose a page kind
 * by the link's file extension, and sets the valid flag only once that walk has finished. Two
 * parallel lists carry the result: pages owns the page objects and slots_ remembers the slot each
 * came from, so SlotOf and StartPageFor still find the right slot when slides are left out.
 */
#include "engine/studio/CShow.h"

#include "engine/studio/CImPage.h"
#include "engine/studio/CMoviePage.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/CSeqElement.h"
#include "engine/common/EngineMessages.h"
#include "engine/studio/FillFormat.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImLink.h"

#include <cctype>
#include <string>

namespace {

CShowServices g_services;

// The leaf's extension, lower-cased, when it is a dot and three characters; "" otherwise.
std::string LeafExtension(const CImLink &link)
{
    const std::string leaf = link.FileSpec().LeafName();
    const size_t dot = leaf.rfind('.');
    // The count includes the dot: "a.JPG" has 5 characters with the dot at 1, so 4 remain and
    // ".jpg" comes back. "a.jpeg" leaves 5 and gives "", which MakePage treats as a plain picture.
    if (dot == std::string::npos || leaf.size() - dot != 4) return std::string();
    std::string ext = leaf.substr(dot);
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool Usable(const CSeqElement *slide) { return slide && slide->IsValid() && slide->ImageLink(); }

std::string Cut(std::string text, size_t most)
{
    if (text.size() > most) text.resize(most);
    return text;
}

std::string MissingFileText(const CSeqElement &slide, long problem, long slideNumber)
{
    if (problem == 1)
        return FillFormat("%s %d %s", {Cut(EngineMessages::AppText(CShow::kStrPictureBefore), 127), slideNumber,
                                       Cut(EngineMessages::AppText(CShow::kStrPictureAfter), 127)});
    if (problem == 2) {
        CFileSp wave;
        slide.sound.GetFile(&wave, GetSavedFile());
        // When the lookup yields no name, the file stored in the slide's sound supplies the one
        // shown.
        if (wave.LeafName().empty()) wave = slide.sound.file;
        return FillFormat(EngineMessages::AppText(CShow::kStrSoundMissing), {Cut(wave.LeafName(), 79), slideNumber});
    }
    return FillFormat(EngineMessages::AppText(CShow::kStrCdTrackMissing), {long(slide.sound.cdTrack), slideNumber});
}

long AskChoice(const std::string &text, const std::string &act, const std::string &dontAct, const std::string &cancel)
{
    if (g_services.askChoice) return g_services.askChoice(text.c_str(), act.c_str(), dontAct.c_str(), cancel.c_str());
    return 0;
}

bool StringsPresent()
{
    if (g_services.stringsPresent) return g_services.stringsPresent();
    return true;
}

} // namespace

void SetShowServices(const CShowServices &services) { g_services = services; }

CShow::CShow(const CDynTable<CSeqElement *> *slides, const char *defaultName, int32_t width, int32_t height)
    : pages(CMemPool::Objects(), 8, 8, 1.0f), slots_(CMemPool::Objects(), 8, 8, 1.0f)
{
    CAppl::PointerHeart(0);
    if (!slides || !pages.IsValid() || !slots_.IsValid()) return;
    if (AskAboutMissingFiles(*slides) != kNoErr) {
        DeletePages();
        return;
    }
    for (size_t slot = 0; slot < slides->Count(); ++slot) {
        CSeqElement *slide = (*slides)[slot];
        // Only a missing picture (1) drops the slide here; a missing sound (2) or CD track (3)
        // still gets its page.
        if (!Usable(slide) || slide->CheckFiles(GetSavedFile()) == 1) continue;
        CPage *page = nullptr;
        if (MakePage(*slide, defaultName, width, height, page) == kErrNothing) continue;
        // A null page with code 0 means creation failed and ends the whole build, whereas
        // kErrNothing above skips just one slide.
        if (!page || !page->IsValid()) {
            delete page;
            DeletePages();
            return;
        }
        page->SetSoundFx(slide->sound);
        // Room in slots_ is reserved before the page is appended, so the two lists cannot end up
        // with different lengths. A page that fails here is not yet in pages, so DeletePages would
        // miss it and it is deleted by hand.
        if (!slots_.Reserve(1) || !pages.Append(page)) {
            delete page;
            DeletePages();
            return;
        }
        slots_.Append(int32_t(slot));
    }
    valid = 1;
}

CShow::~CShow()
{
    DeletePages();
    CAppl::PointerHeart(0);
}

CPage *CShow::PageAt(long index) const
{
    return index >= 0 && index < PageCount() ? pages[size_t(index)] : nullptr;
}

long CShow::SlotOf(long index) const
{
    return index >= 0 && size_t(index) < slots_.Count() ? slots_[size_t(index)] : -1;
}

// Relies on slots_ being ascending, which the constructor's forward walk ensures. With pages from
// slots 0, 2 and 5, a start at slot 3 gives page 2; a start at slot 6 finds none and gives page 0.
long CShow::StartPageFor(long slotIndex) const
{
    for (long i = 0; i < PageCount(); ++i)
        if (SlotOf(i) >= slotIndex) return i;
    return 0;
}

// 0 to build the pages, 24 when the user gave up, 13 without strings.
long CShow::AskAboutMissingFiles(const CDynTable<CSeqElement *> &slides)
{
    for (size_t slot = 0; slot < slides.Count(); ++slot) {
        CSeqElement *slide = slides[slot];
        if (!Usable(slide)) return kNoErr;
        const long problem = slide->CheckFiles(GetSavedFile());
        if (problem == 0) continue;
        if (!StringsPresent()) return kErrResource;
        // Every text has its own copy: the prompt shows them while further strings are looked up.
        const std::string text = MissingFileText(*slide, problem, long(slot) + 1);
        const std::string act = EngineMessages::AppText(kStrGoOn);
        const std::string dontAct = EngineMessages::AppText(kStrDontAsk);
        const std::string cancel = EngineMessages::AppText(kStrGiveUp);
        const long answer = AskChoice(text, act, dontAct, cancel);
        if (answer == kErrCancelled) return kErrCancelled;
        // Zero ends the questions but still lets the show be built; an answer other than these two
        // moves on to the next slide.
        if (answer == 0) return kNoErr;
    }
    return kNoErr;
}

// 0 with the page made (null when it could not be), or 6 when the slide is left out.
long CShow::MakePage(CSeqElement &slide, const char *defaultName, int32_t width, int32_t height, CPage *&out)
{
    out = nullptr;
    const char *name = slide.transitionName[0] ? slide.transitionName : (defaultName ? defaultName : "");
    CImLink *link = slide.ImageLink();
    if (!link || !link->IsValid()) return kNoErr;
    const std::string ext = LeafExtension(*link);
    // The stored delay and speed stay as they are; playback takes them only where they cannot hang it.
    const float speed = slide.PlaySpeed();
    if (ext == ".avi") {
        out = new CMoviePage(link, name, speed);
    } else if (ext == ".shp") {
        if (!g_services.makeLayoutPage) return kErrNothing;
        out = g_services.makeLayoutPage(link, name, speed, width, height);
        if (out) out->displayTime = slide.PlayDelay();
    } else {
        auto *page = new CImPage(link, name, speed);
        page->displayTime = slide.PlayDelay();
        page->matrix = slide.matrix;
        out = page;
    }
    return kNoErr;
}

void CShow::DeletePages()
{
    // The table holds bare pointers, so the pages are deleted before their entries go. Emptying
    // both lists makes a second call harmless, as when the destructor follows a failed build.
    for (size_t i = 0; i < pages.Count(); ++i) delete pages[i];
    pages.RemoveRange(0, pages.Count());
    slots_.RemoveRange(0, slots_.Count());
}
