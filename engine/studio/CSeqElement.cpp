/*
 * Keeps one slide: its picture link and an archived copy that can stand in for it, a sound, a turn
 * matrix and the transition values. Setting a link without a source picture only marks a thumbnail
 * as due; the next drawing or CachedImage call loads it, and what fails there is told by a posted
 * task. Push and Pop carry the record over a stack, so Pop takes the parts in the reverse order.
 * The file methods check, relocate and copy picture and sound, with usesArchived choosing between
 * the two links. Services, frame pictures and the thumbnail batch are state outside the slides.
 */
#include "engine/studio/CSeqElement.h"

#include "engine/common/CCDController.h"
#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/GlobalObjects.h"
#include "engine/common/CSavedFile.h"
#include "engine/studio/SavedFileMedia.h"
#include "engine/studio/CSoundMgr.h"
#include "engine/common/CStack.h"
#include "engine/common/EngineMessages.h"
#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ByteOrder.h"
#include "kelvo/core/CSpoolTable.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImNavigator.h"
#include "kelvo/gfx/CSgStSaver.h"
#include "kelvo/io/CFile.h"
#include "kelvo/ui/CResourceEnv.h"
#include "pixwell/CImLink.h"
#include "pixwell/CPixwell_Utilities_File.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <map>
#include <string>
#include <utility>

namespace {

// Application strings of the slide's messages.
constexpr long kStrPageNotStored = 55;
// The two halves of one sentence; UnloadableText puts the leaf name of the file between them.
constexpr long kStrCannotLoadBefore = 134;
constexpr long kStrCannotLoadAfter = 135;

constexpr int32_t kEmptyFrameImage = 6025;
constexpr int32_t kFrameOverlayImage = 6026;
// Opaque dark grey, in use until LoadSlideFrameImages takes the colour from the empty frame;
// freeing the frames keeps the last colour taken.
constexpr uint32_t kDefaultEmptySlotColour = 0xFF3F3F3Fu;

// Any callback may be null: a text then goes to Notify, a sound counts as not found, and a change
// goes unreported.
CSeqElementServices g_services;

// "The picture NAME cannot be read." in the application's words.
std::string UnloadableText(const CImLink &link)
{
    return EngineMessages::AppText(kStrCannotLoadBefore) + " " + link.FileSpec().LeafName() + " " +
           EngineMessages::AppText(kStrCannotLoadAfter);
}

void AskTabletOk(const std::string &text)
{
    if (g_services.askTablet) g_services.askTablet(text);
    else EngineMessages::Notify(text);
}

long LocateSoundFile(CFileSp &spec, bool ask)
{
    return g_services.locateSoundFile ? g_services.locateSoundFile(spec, ask) : kErrFileNotFound;
}

void SequenceChanged()
{
    if (g_services.sequenceChanged) g_services.sequenceChanged();
}

bool FileExists(const CFileSp &spec) { return !spec.IsEmpty() && CFile::Exists(spec) == kNoErr; }

// The extension of the leaf, from its last '.'; a '.' in a folder name does not count.
std::string LeafExtension(const CFileSp &spec)
{
    // The dot stays in the result and the letters are lowered: "Tour.v2.SHP" gives ".shp", and a
    // leaf without a dot gives an empty string.
    const std::string leaf = spec.LeafName();
    const size_t dot = leaf.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = leaf.substr(dot);
    // Where char is signed, a byte above 127 would reach tolower as a negative number, which it
    // does not accept; hence the cast.
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsShowPageLink(const CImLink *link) { return link && LeafExtension(link->FileSpec()) == ".shp"; }
bool IsMovieLink(const CImLink *link) { return link && LeafExtension(link->FileSpec()) == ".avi"; }

// These words are little-endian on any machine, unlike the floats in the block, which are
// big-endian.
long PushNativeWord(CStack &stack, uint32_t word)
{
    uint8_t b[4];
    WriteLE32(b, word);
    return stack.Push(b, 4);
}

// On an error word keeps its old value, so callers must test the result before they use it.
long PopNativeWord(CStack &stack, uint32_t &word)
{
    uint8_t b[4];
    long err = stack.Pop(b, 4);
    if (err != kNoErr) return err;
    word = ReadLE32(b);
    return kNoErr;
}

// Reads a flattened link and hands out the table's link to the same file, adding the new one when the
// table has none.
long ObtainLink(CStack &stack, CImLink *&out)
{
    out = nullptr;
    std::unique_ptr<CImLink> fresh(new (std::nothrow) CImLink());
    if (!fresh) return kErrMemory;
    long err = CImLink2::ShowExpand(*fresh, stack);
    if (err != kNoErr) return err;
    CImLinkMgr *mgr = GetImLinkMgr();
    // Without the manager there is no table to own the link.
    if (!mgr) return kErrMemory;
    CImLink *known = nullptr;
    // The new link is still owned by fresh and goes away here, so slides that name the same file
    // share one link object.
    if (mgr->FindLinkByFile(known, fresh->FileSpec()) && known) {
        out = known;
        return kNoErr;
    }
    err = mgr->AddLink(fresh.get());
    if (err != kNoErr) return err;
    // Released only once the table has taken the link; after a failed AddLink fresh still deletes
    // it.
    out = fresh.release();
    return kNoErr;
}

// The sound record asks the show file whether it is usable, which is more than the object being valid.
class ShowForSound {
public:
    // Borrows the show, which may be null. ResolveReference goes through the pointer untested, so
    // the sound record is given Get(), which is null in that case.
    explicit ShowForSound(CSavedFile *show) : show_(show) {}
    long ResolveReference(CFileSp &out, const CFileSp &reference) const { return show_->ResolveReference(out, reference); }
    bool IsValid() const { return show_ && show_->Usable(); }
    // Null when there is no show, as the sound record expects.
    const ShowForSound *Get() const { return show_ ? this : nullptr; }
    ShowForSound *Get() { return show_ ? this : nullptr; }

private:
    CSavedFile *show_;
};

// Shared by all slides. The two pictures are owned here and deleted by FreeSlideFrameImages;
// either may be null, and drawing then does without it.
struct FrameImages {
    CImage *emptyFrame = nullptr;
    CImage *overlay = nullptr;
    uint32_t emptySlotColour = kDefaultEmptySlotColour;
    std::string resourcePath = "ornaos\\data\\slideframes.dat";
};
FrameImages g_frames;

// Brightens the middle tones and keeps the ends: 0 stays 0, 64 becomes 118, 128 becomes 173 and
// 255 stays 255.
std::array<uint8_t, 256> MakeGamma()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(255.0 * std::pow(double(i) / 255.0, 0.5555555702727522));
    return t;
}
const std::array<uint8_t, 256> g_gamma = MakeGamma();

} // namespace

// The thumbnails made under one sharing, by link and the file it named then: a link repointed in place
// names another file and gets its own. Held by the sharing and by every slide set up under it whose
// thumbnail is still due; the pictures belong to the slides.
struct CSeqElement::SharedBatch {
    // Weak, so the batch keeps no picture alive: one that no slide holds any more is gone, and its
    // entry counts as a miss.
    std::map<std::pair<const CImLink *, std::string>, std::weak_ptr<CImage>> made;
};

namespace {

// depth counts the ThumbnailSharing objects alive on this thread; batch is set only while it is
// above 0.
struct SharedThumbnails {
    int depth = 0;
    std::shared_ptr<CSeqElement::SharedBatch> batch;
};
thread_local SharedThumbnails t_shared;

// What was found unloadable on a slide's first use, told once the drawing that found it is over.
std::vector<std::string> g_toTell;
// Static because a posted task runs after the caller has returned; TellLater reads nothing from
// it.
CCFEntryParms g_tellParms;

long TellLater(CCFEntryParms *)
{
    std::vector<std::string> texts;
    // The list is emptied before the first prompt. A text added while a prompt is open then finds
    // an empty list and posts a task of its own, instead of changing the list being walked.
    texts.swap(g_toTell);
    for (const std::string &text : texts) AskTabletOk(text);
    return kNoErr;
}

} // namespace

void SetSeqElementServices(const CSeqElementServices &services) { g_services = services; }

// ---------------------------------------------------------------------------------------------------------
// The record

CSeqElement::CSeqElement(CImage *thumbnail_) : thumbnail(thumbnail_) { valid = 1; }

CSeqElement::~CSeqElement() { valid = 0; }

CSeqElement::ThumbnailSharing::ThumbnailSharing()
{
    // Only the outermost sharing makes a batch; nested ones join it and find the pictures already
    // loaded.
    if (t_shared.depth++ == 0) t_shared.batch = std::make_shared<SharedBatch>();
}

CSeqElement::ThumbnailSharing::~ThumbnailSharing()
{
    // The slides keep their pictures, and those still to be made keep the batch.
    if (--t_shared.depth == 0) t_shared.batch.reset();
}

// The flag alone decides: with usesArchived set and no archived link this is null, even when link
// is set.
CImLink *CSeqElement::ImageLink() const { return usesArchived ? archivedLink : link; }

// A stored delay may be negative, infinite or not a number, and all of these play as 0. The field
// itself is not corrected, so it is written back as it was read.
float CSeqElement::PlayDelay() const { return std::isfinite(displayDelay) && displayDelay > 0.0f ? displayDelay : 0.0f; }

float CSeqElement::PlaySpeed() const
{
    // Tested before the clamp, which gives no dependable result for a value that is not a number.
    // An infinite speed becomes the middle value 0.5 as well, not the limit 1.
    if (!std::isfinite(transitionSpeed)) return 0.5f;
    return std::clamp(transitionSpeed, 0.0f, 1.0f);
}

// Each call multiplies onto the matrix as it stands, so turns add up. Rotate90 and Rotate270 undo
// each other, and a flip made twice cancels out. The thumbnail is not remade, as the matrix is
// applied when the cell is drawn.
void CSeqElement::Rotate90() { matrix *= C22Matrix{0, 1, -1, 0}; }
void CSeqElement::Rotate270() { matrix *= C22Matrix{0, -1, 1, 0}; }
void CSeqElement::FlipHorizontal() { matrix *= C22Matrix{-1, 0, 0, 1}; }
void CSeqElement::FlipVertical() { matrix *= C22Matrix{1, 0, 0, -1}; }

void CSeqElement::ResetImage()
{
    thumbnail.reset();
    // A load still due for the archived link would otherwise bring a thumbnail back at the next
    // drawing.
    thumbnailDue_ = nullptr;
    dueBatch_.reset();
    selectionState = kNotSelected;
    SetImageLink(nullptr);
}

// Makes the thumbnail at once, from source if given and otherwise from the link's file; a null
// which means the link in use. A slide without a link ends up with no thumbnail and still returns
// 0.
long CSeqElement::LoadImage(CImage *source, CImLink *which)
{
    thumbnail.reset();
    thumbnailDue_ = nullptr;
    dueBatch_.reset();
    if (!which) which = ImageLink();
    if (!ImageLink() || !which) return kNoErr;
    if (source) {
        std::unique_ptr<CImage> copy(new (std::nothrow) CImage(source->Width(), source->Height()));
        if (!copy || !copy->IsValid()) return kErrMemory;
        // Made before the source's area and origin are changed, so that it saves the caller's
        // settings. The changes bring the whole source to (0, 0), where the copy begins.
        CSgStSaver keep(source);
        source->ResetActiveArea();
        source->SetOrigin(0, 0);
        copy->CopyIVs(*source);
        thumbnail = std::move(copy);
        return kNoErr;
    }
    return LoadThumbnail(which, t_shared.batch.get());
}

long CSeqElement::LoadThumbnail(CImLink *which, SharedBatch *batch)
{
    std::pair<const CImLink *, std::string> key;
    if (batch) {
        key = {which, which->FileSpec().Text()};
        auto known = batch->made.find(key);
        if (known != batch->made.end()) {
            // A picture no slide holds any more cannot be locked; control then falls through to a
            // new load, which overwrites the entry.
            if (std::shared_ptr<CImage> picture = known->second.lock()) {
                thumbnail = std::move(picture);
                return kNoErr;
            }
        }
    }
    CImage *loaded = nullptr;
    long err = LoadLinkThumbnail(loaded, which);
    if (err != kNoErr) {
        delete loaded;
        return err;
    }
    if (!loaded) return kErrMemory;
    // The area is reset first so that the alpha of the whole picture becomes 255, not just that of
    // a part.
    loaded->ResetActiveArea();
    loaded->SetIVsA(255);
    thumbnail.reset(loaded);
    // Entered once the picture is finished, because later slides take this same object, not a
    // copy; a change to its pixels would show in all of them.
    if (batch) batch->made[std::move(key)] = thumbnail;
    return kNoErr;
}

void CSeqElement::MakeLater(CImLink *which)
{
    thumbnail.reset();
    thumbnailDue_ = which;
    // The batch is taken now because the sharing may be over when the thumbnail is made; the
    // slides that wait keep it alive.
    dueBatch_ = t_shared.batch;
}

CImage *CSeqElement::CachedImage()
{
    MakeDueThumbnail();
    return thumbnail.get();
}

// Carries out the load that MakeLater put off. The request is cleared before the attempt, so a
// picture that fails is not loaded and reported again at each drawing.
void CSeqElement::MakeDueThumbnail()
{
    CImLink *which = thumbnailDue_;
    if (!which) return;
    const std::shared_ptr<SharedBatch> batch = std::move(dueBatch_);
    thumbnailDue_ = nullptr;
    const bool archived = which == archivedLink;
    // The slide may have been given another link meanwhile; a request for a link it no longer
    // holds is dropped.
    if (which != link && !archived) return;
    // What it tells waits until the drawing that asked is over: the prompt is modal.
    auto tell = [](const CImLink &l) {
        g_toTell.push_back(UnloadableText(l));
        // Posted only when the list goes from empty to one text. Three failures in one drawing
        // thus make one task, which tells all three.
        if (g_toTell.size() == 1) CAppl::PostToASQ(TellLater, &g_tellParms);
    };
    CFileSp file = which->FileSpec();
    if (archived) {
        CSavedFile *show = GetSavedFile();
        if (show) show->ResolveReference(file, which->FileSpec());
    }
    // Separates two kinds of failure below: a missing file keeps its link, while a file that was
    // there but could not be loaded loses it.
    const bool there = FileExists(file);
    if (LoadThumbnail(which, batch.get()) == kNoErr) return;
    if (!there) {
        // Gone since the slide was set up: said once; the link stays, as for a file missing at the start.
        tell(*which);
        return;
    }
    if (archived) {
        // Clearing the member frees nothing, since the link table owns the links; which can still
        // be used for the message.
        archivedLink = nullptr;
        usesArchived = 0;
        archivedFailed = 1;
        tell(*which);
        // The picture link stands in, as when the copy fails while the show is read.
        if (!link || !link->IsValid()) return;
        // archivedFailed therefore stays 1 only when no valid picture link could take over.
        archivedFailed = 0;
        if (FileExists(link->FileSpec()) && LoadThumbnail(link, batch.get()) != kNoErr) {
            CImLink *dropped = link;
            link = nullptr;
            tell(*dropped);
        }
        return;
    }
    link = nullptr;
    tell(*which);
}

void CSeqElement::TellUnloadable(const CImLink &which)
{
    // Tells at once, where MakeDueThumbnail holds its text back until the drawing is over.
    AskTabletOk(UnloadableText(which));
}

// Returns 0 on every path. A source picture that could not be copied shows in link being null
// afterwards.
long CSeqElement::SetImageLink(CImLink *newLink, CImage *source)
{
    // Only a request for the old picture link is dropped; one for a different, archived link
    // stays.
    if (thumbnailDue_ && thumbnailDue_ == link) {
        thumbnailDue_ = nullptr;
        dueBatch_.reset();
    }
    link = newLink;
    if (!link || !link->IsValid()) return kNoErr;
    // While the archived copy has a thumbnail or is about to get one, the picture link is only
    // remembered and its file is not looked for.
    if (usesArchived && (thumbnail || (thumbnailDue_ && thumbnailDue_ == archivedLink))) return kNoErr;
    // The archived copy that failed to load is already gone; the picture link is good and stays.
    archivedFailed = 0;
    // A missing file is no error: the link is kept, so the picture can be relocated later.
    if (!FileExists(link->FileSpec())) return kNoErr;
    if (!source) {
        MakeLater(link);
        return kNoErr;
    }
    if (LoadImage(source, link) != kNoErr) {
        CImLink *dropped = link;
        link = nullptr;
        TellUnloadable(*dropped);
    }
    return kNoErr;
}

// Callers set usesArchived themselves before the call; this method only takes it back, when the
// source picture cannot be copied.
long CSeqElement::SetArchivedImageLink(CImLink *newLink, CImage *source)
{
    if (thumbnailDue_ && thumbnailDue_ == archivedLink) {
        thumbnailDue_ = nullptr;
        dueBatch_.reset();
    }
    archivedLink = newLink;
    CSavedFile *show = GetSavedFile();
    if (!archivedLink || !archivedLink->IsValid() || !show) return kNoErr;
    CFileSp resolved;
    // The archived link holds a reference into the show, so existence is tested on the resolved
    // file, not on the link's own spec.
    show->ResolveReference(resolved, archivedLink->FileSpec());
    if (!FileExists(resolved)) return kNoErr;
    if (!source) {
        MakeLater(archivedLink);
        return kNoErr;
    }
    if (LoadImage(source, archivedLink) != kNoErr) {
        CImLink *dropped = archivedLink;
        archivedLink = nullptr;
        usesArchived = 0;
        archivedFailed = 1;
        TellUnloadable(*dropped);
    }
    return kNoErr;
}

// ---------------------------------------------------------------------------------------------------------
// Stored form

void CSeqElement::WriteBlock(uint8_t (&block)[kBlockBytes]) const
{
    // The whole block is stored, so bytes behind the name must be zero and not leftovers of the
    // stack.
    std::memset(block, 0, sizeof block);
    const size_t n = strnlen(transitionName, kNameField - 1);
    std::memcpy(block, transitionName, n);
    // Six floats of four bytes fill offsets 256 to 279. ReadBlock uses the same offsets, so a
    // change on one side alone would misread stored shows.
    WriteBEFloat(block + 256, transitionSpeed);
    WriteBEFloat(block + 260, displayDelay);
    WriteBEFloat(block + 264, matrix.m00);
    WriteBEFloat(block + 268, matrix.m01);
    WriteBEFloat(block + 272, matrix.m10);
    WriteBEFloat(block + 276, matrix.m11);
}

void CSeqElement::ReadBlock(const uint8_t (&block)[kBlockBytes])
{
    // A damaged record may have no NUL: at most 63 characters are taken.
    std::memset(transitionName, 0, sizeof transitionName);
    const size_t n = strnlen(reinterpret_cast<const char *>(block), kNameRead - 1);
    std::memcpy(transitionName, block, n);
    // Floats are taken as stored, even if damaged; PlayDelay and PlaySpeed bring them into range
    // when they are used.
    transitionSpeed = ReadBEFloat(block + 256);
    displayDelay = ReadBEFloat(block + 260);
    matrix.m00 = ReadBEFloat(block + 264);
    matrix.m01 = ReadBEFloat(block + 268);
    matrix.m10 = ReadBEFloat(block + 272);
    matrix.m11 = ReadBEFloat(block + 276);
}

bool CSeqElement::CopiesUnchanged(const CFileSp &spec, C2iVector size)
{
    const std::string ext = LeafExtension(spec);
    if (ext != ".jpg" && ext != ".jpeg") return false;
    // Passes 640 wide with a height up to 480, or 480 wide with any height: 640 x 427 and 480 x
    // 640 pass, 640 x 481 does not.
    if (!((size.x == 640 && size.y > 0 && size.y <= 480) || (size.x == 480 && size.y > 0))) return false;
    // The player decodes JPEG only, so the name alone is not trusted.
    CFile file(spec);
    if (file.Open(CFile::kRead) != kNoErr) return false;
    uint8_t head[3] = {};
    size_t got = 3;
    if (file.Read(head, got) != kNoErr || got != 3) return false;
    // A JPEG stream begins with these three bytes; a PNG renamed to ".jpg" begins with 0x89 and is
    // refused, so StoreInMedia saves it anew.
    return head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

long CSeqElement::StoreInMedia(CSavedFile *show, CImLink *&copy)
{
    copy = nullptr;
    // link and show are used untested, so the caller checks both first, as Push does. Movies and
    // fitting JPEGs are copied as files; other pictures are saved as new ones.
    if (IsMovieLink(link)) return CopyLinkToMedia(*show, copy, link);
    if (CopiesUnchanged(link->FileSpec(), link->ImageSize())) return CopyLinkToMedia(*show, copy, link);
    return SavePictureToMedia(*show, copy, link);
}

// All media work comes before the first push, so a failure there leaves the stack untouched.
// Pushes that follow are not taken back if a later one fails.
long CSeqElement::Push(CStack &stack, uint8_t standAlone, uint8_t resolveArchived)
{
    CSavedFile *show = GetSavedFile();
    long err = kNoErr;
    // Comes first because it turns the archived copy back into the picture link and clears
    // usesArchived, so the steps below store the picture afresh.
    if (resolveArchived && (err = ResolveArchived(show)) != kNoErr) return err;

    // A show page is put into the media even when the slide is not saved to stand alone.
    if (!usesArchived && IsShowPageLink(link)) {
        if (!show) return kErrFileNotFound;
        CImLink *copy = nullptr;
        err = CopyLinkToMedia(*show, copy, link);
        if (err != kNoErr || !copy) {
            AskTabletOk(EngineMessages::AppText(kStrPageNotStored));
            return kErrDiskFull;
        }
        usesArchived = 1;
        SetArchivedImageLink(copy);
    }

    if (standAlone && ImageLink()) {
        err = CopySoundToMedia(show, resolveArchived);
        // A full disk or a failed write must not pass for a saved show; a sound not found or not located
        // by the user is left out, as before.
        if (err == kErrDiskFull || err == kErrRead) return err;
        // Skipped for a show page stored just above, which has already set usesArchived.
        if (!usesArchived) {
            if (!show || !link) return kErrFileNotFound;
            CImLink *copy = nullptr;
            err = StoreInMedia(show, copy);
            if (err != kNoErr) return err;
            if (!copy) return kErrFileNotFound;
            usesArchived = 1;
            SetArchivedImageLink(copy);
        }
    }

    uint8_t block[kBlockBytes];
    WriteBlock(block);
    // Each optional part is pushed before its presence word, so that Pop meets the word first. A
    // slide with just a picture link pushes block, link, 1, 0, 0, and Pop reads 0, 0, 1, link,
    // block.
    if ((err = stack.Push(block, kBlockBytes)) != kNoErr) return err;
    if (link && (err = CImLink2::ShowFlatten(*link, stack)) != kNoErr) return err;
    if ((err = PushNativeWord(stack, link ? 1 : 0)) != kNoErr) return err;
    if (archivedLink && (err = CImLink2::ShowFlatten(*archivedLink, stack)) != kNoErr) return err;
    if ((err = PushNativeWord(stack, archivedLink ? 1 : 0)) != kNoErr) return err;
    const bool hasSound = (sound.flags & CSoundFxData::kSoundSet) != 0;
    if (hasSound && (err = sound.Write(stack)) != kNoErr) return err;
    return PushNativeWord(stack, hasSound ? 1 : 0);
}

// Fills the slide part by part; after an error the parts already read stay in it, so the caller
// should not use such a slide as complete.
long CSeqElement::Pop(CStack &stack)
{
    uint32_t present = 0;
    long err = PopNativeWord(stack, present);
    if (err != kNoErr) return err;
    if (present) {
        if ((err = sound.Read(stack)) != kNoErr) return err;
        sound.flags |= CSoundFxData::kSoundSet;
    } else {
        sound.flags &= ~uint32_t(CSoundFxData::kSoundSet);
    }

    // The archived link is set before the picture link. If its file exists its thumbnail is then
    // due, SetImageLink sees that and leaves it alone, and only one picture is loaded.
    if ((err = PopNativeWord(stack, present)) != kNoErr) return err;
    if (present) {
        CImLink *found = nullptr;
        if ((err = ObtainLink(stack, found)) != kNoErr) return err;
        usesArchived = 1;
        SetArchivedImageLink(found);
    } else {
        usesArchived = 0;
    }

    if ((err = PopNativeWord(stack, present)) != kNoErr) return err;
    if (present) {
        CImLink *found = nullptr;
        if ((err = ObtainLink(stack, found)) != kNoErr) return err;
        SetImageLink(found);
    }

    uint8_t block[kBlockBytes];
    if ((err = stack.Pop(block, kBlockBytes)) != kNoErr) return err;
    ReadBlock(block);
    return kNoErr;
}

// ---------------------------------------------------------------------------------------------------------
// Files

long CSeqElement::ResolveArchived(CSavedFile *show)
{
    // Makes the archived copy the picture link, then resolves the sound in the same show. A flag
    // set without a link is just cleared, and the sound is then not touched.
    if (!usesArchived) return kNoErr;
    if (!show || !show->Usable()) return kErrFileNotFound;
    if (!archivedLink) {
        usesArchived = 0;
        return kNoErr;
    }
    CFileSp resolved;
    long err = show->ResolveReference(resolved, archivedLink->FileSpec());
    if (err != kNoErr) return err;
    // Changes the link object in place, so other slides that share it name the new file too. Batch
    // keys include the file name for this case.
    archivedLink->SetFileSpec(resolved);
    // Cleared before SetImageLink, which would otherwise return early while the archived thumbnail
    // is present or due.
    usesArchived = 0;
    SetImageLink(archivedLink);
    ShowForSound forSound(show);
    return sound.ResolveArchivedFile(forSound.Get());
}

long CSeqElement::ResolveArchivedFromShow(const CFileSp *spec)
{
    if (!usesArchived) return kNoErr;
    if (!spec) return kErrBadData;
    // Resolves against the show file named by spec, not the current one. It is open only for this
    // call, and one that is not usable gives kErrFileNotFound.
    CSavedFile other(*spec, CFile::kRead);
    return ResolveArchived(&other);
}

// Returns the first trouble found: 1 for the picture, 2 for the sound file, 3 for the CD track, 0
// for none. With a show, references are resolved through it; without one, the files themselves
// must exist. A slide without a picture returns 0 and its sound is not looked at.
long CSeqElement::CheckFiles(CSavedFile *show)
{
    CImLink *picture = ImageLink();
    if (!picture) return kNoErr;
    const uint32_t f = sound.flags;
    const bool hasSound = (f & CSoundFxData::kSoundSet) != 0;
    CSoundMgr *mgr = GetSoundMgr();
    CCDController *cd = mgr ? mgr->CD() : nullptr;
    if (show) {
        CFileSp found;
        if (show->ResolveReference(found, picture->FileSpec()) != kNoErr) return 1;
        if (hasSound && (f & CSoundFxData::kWaveFile)) {
            CFileSp wave, where;
            ShowForSound forSound(show);
            sound.GetFile(&wave, forSound.Get());
            if (wave.IsEmpty() || show->ResolveReference(where, wave) != kNoErr) return 2;
        } else if (hasSound && (f & CSoundFxData::kCDTrack) && cd) {
            if (!cd->IsOpen()) cd->Open();
            // Tracks count from 1 up to TrackCount here: with 12 tracks, 12 passes and 13 gives 3.
            // Without a sound manager or CD controller the track is not checked.
            if (sound.cdTrack > cd->TrackCount()) return 3;
        }
        return kNoErr;
    }
    if (!FileExists(picture->FileSpec())) return 1;
    if (hasSound && (f & CSoundFxData::kWaveFile)) {
        CFileSp wave;
        sound.GetFile(&wave, static_cast<ShowForSound *>(nullptr));
        if (!FileExists(wave)) return 2;
    } else if (hasSound && (f & CSoundFxData::kCDTrack) && cd) {
        if (sound.cdTrack > cd->TrackCount()) return 3;
    }
    return kNoErr;
}

// Picture and sound are handled one after the other, so a failure with the picture does not keep
// the sound from being relocated. If both fail, the picture's code is returned. The picture is
// searched for only when there is a show.
long CSeqElement::RelocateFiles()
{
    CImLink *picture = ImageLink();
    if (!picture) return kNoErr;
    CSavedFile *show = GetSavedFile();
    long pictureResult = kNoErr;
    if (show) {
        CFileSp found;
        if (show->ResolveReference(found, picture->FileSpec()) != kNoErr) {
            const CFileSp moved = CPixwell_Utilities_File::FileExists_IfNot_FindIt(picture->FileSpec(), 1, 1, 1);
            if (!FileExists(moved)) {
                link = nullptr;
                usesArchived = 0;
                pictureResult = kErrCancelled;
            } else {
                CImLink *fresh = nullptr;
                CImLinkMgr *mgr = GetImLinkMgr();
                if (CImLink::Acquire(fresh, moved) != kNoErr || !fresh) {
                    pictureResult = kErrFileNotFound;
                } else if (!mgr || mgr->AddLink(fresh) != kNoErr) {
                    // Not owned by the table, so not kept.
                    delete fresh;
                    pictureResult = kErrMemory;
                } else {
                    // Cleared first, so that SetImageLink does not return early in favour of the
                    // archived thumbnail and makes the new one due.
                    usesArchived = 0;
                    SetImageLink(fresh);
                    SequenceChanged();
                }
            }
        }
    }

    long soundResult = kNoErr;
    const uint32_t f = sound.flags;
    if ((f & CSoundFxData::kSoundSet) && (f & CSoundFxData::kWaveFile)) {
        CFileSp wave, where;
        ShowForSound forSound(show);
        sound.GetFile(&wave, forSound.Get());
        // A sound is in order if its file exists as named or the show can resolve it. Otherwise
        // the sound manager tries first, and the locate service is asked only if that fails.
        bool fine = FileExists(wave) || (show && !wave.IsEmpty() && show->ResolveReference(where, wave) == kNoErr);
        CSoundMgr *mgr = GetSoundMgr();
        if (!fine && mgr && mgr->RelocateFile(sound) == kNoErr) fine = true;
        if (!fine) {
            CFileSp located = wave;
            soundResult = LocateSoundFile(located, true);
            if (soundResult == kNoErr) {
                sound.SetFile(located);
                // The located file lies outside the show's media. With the flag left set,
                // CopySoundToMedia would pass it over whenever resolveArchived is 0.
                sound.flags &= ~uint32_t(CSoundFxData::kArchived);
            }
        }
    }
    return pictureResult != kNoErr ? pictureResult : soundResult;
}

long CSeqElement::CopySoundToMedia(CSavedFile *show, uint8_t resolveArchived)
{
    const uint32_t f = sound.flags;
    if (!(f & CSoundFxData::kWaveFile) || !(f & CSoundFxData::kSoundSet) || (f & CSoundFxData::kCDTrack))
        return kNoErr;
    // An archived sound is already in the media; it is copied again only when the save resolves
    // archived files.
    if (!resolveArchived && (f & CSoundFxData::kArchived)) return kNoErr;
    CFileSp wave;
    ShowForSound forSound(show);
    sound.GetFile(&wave, forSound.Get());
    // The user may be asked for the file here. Push goes on without the sound if this fails,
    // except after a disk-full or read error.
    if (!FileExists(wave)) {
        long err = LocateSoundFile(wave, true);
        if (err != kNoErr) return err;
    }
    if (!show) return kErrFileNotFound;
    CFileSp copy;
    long err = show->CopyFileToMedia(copy, wave);
    if (err != kNoErr) return err;
    return sound.SetArchivedFile(copy);
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

const uint8_t *CSeqElement::SelectionGamma() { return g_gamma.data(); }

long CSeqElement::TintSelected(CImage *target)
{
    if (!target) return kErrMemory;
    CImNavigator nav(target);
    if (!nav.IsValid()) return kErrMemory;
    for (int32_t y = 0; y < nav.Height(); ++y) {
        uint32_t *row = nav.Row(y);
        for (int32_t x = 0; x < nav.Width(); ++x) {
            // Only the second-lowest byte of the pixel counts. A value of 128 becomes 173 through
            // the table and 173 again after scaling, so the pixel is written as 0xFF00ADAD.
            const uint32_t t = g_gamma[(row[x] >> 8) & 0xFF];
            const uint32_t v = ((t + 1) * 255) / 256;
            // Opaque, so tinted cells stay visible wherever cells are drawn by their alpha.
            row[x] = 0xFF000000u | (v << 8) | v;
        }
    }
    return kNoErr;
}

long CSeqElement::RenderThumbnail(long reason, CImage *target, uint8_t sequenceStrip)
{
    // Any other reason draws nothing and still returns 0.
    if (reason != 1) return kNoErr;
    if (!target || !target->IsValid()) return kErrMemory;
    // Must come before the link is tested: a load that fails can drop the link, and the cell is
    // then drawn as an empty one.
    MakeDueThumbnail();
    const CImVector emptyColour = CImVector::FromWord(g_frames.emptySlotColour);
    CImage *frame = sequenceStrip ? nullptr : g_frames.emptyFrame;

    // Without a link the cell gets the empty frame or the plain colour. With a link but no
    // thumbnail, the target's pixels stay as they came and only greying and tint apply.
    if (!ImageLink()) {
        if (frame) {
            // The frame is shared by all cells, so its origin, moved here to the corner of this
            // cell, must not stay changed.
            CSgStSaver keep(frame);
            frame->SetOrigin(target->ActiveArea().left, target->ActiveArea().top);
            target->CopyIVs(*frame);
        } else {
            target->SetIVs(emptyColour);
        }
    } else if (thumbnail && thumbnail->IsValid()) {
        CSgStSaver keep(target);
        CImFlip flip;
        if (!frame) {
            long err = flip.Render(target, thumbnail.get(), emptyColour, matrix, nullptr);
            if (err != kNoErr) return err;
        } else {
            // The picture is turned on a clear ground and laid over the frame tiled in the cell's own
            // position: a frame drawn through the turn would come out turned and shifted with the picture.
            const CiRect cellArea = target->ActiveArea();
            CImage opaque(thumbnail->Width(), thumbnail->Height());
            CImage turned(cellArea.Width(), cellArea.Height());
            if (!opaque.IsValid() || !turned.IsValid()) return kErrMemory;
            CSgStSaver keepThumb(thumbnail.get());
            // With the origin at 0 the pixels line up with the new copy. The thumbnail may be
            // shared between slides, so the alpha is changed in the copy only.
            thumbnail->SetOrigin(0, 0);
            opaque.CopyIVs(*thumbnail);
            opaque.ResetActiveArea();
            opaque.SetIVsA(255);
            // Set after the alpha, which has to cover the whole copy. It limits the turn to the
            // same part of the picture that the branch without a frame draws.
            opaque.SetActiveArea(thumbnail->ActiveArea());
            long err = flip.Render(&turned, &opaque, CImVector(0, 0, 0, 0), matrix, nullptr);
            if (err != kNoErr) return err;
            CSgStSaver keepFrame(frame);
            frame->SetOrigin(0, 0);
            target->BlendTiledIVs(*frame, 255);
            turned.SetOrigin(cellArea.left, cellArea.top);
            target->BlendIVs(turned);
        }
        if (frame && g_frames.overlay && !g_frames.overlay->TotalArea().IsEmpty()) {
            // Over the picture as it shows, turned; the overlay is stretched to it.
            CiRect shown;
            // If the turned rectangle cannot be worked out, the overlay is left out and the cell
            // still counts as drawn.
            if (TurnedOrientedRect(&shown, target->ActiveArea(), thumbnail->ActiveArea(), matrix) == kNoErr) {
                shown = shown.Intersect(target->ActiveArea());
                if (!shown.IsEmpty()) {
                    // shown is already cut to the cell, so the overlay is stretched to the visible
                    // part of the picture.
                    CImage sized(shown.Width(), shown.Height());
                    if (!sized.IsValid() || sized.Resample(*g_frames.overlay, CImage::kFilterSmooth) != kNoErr)
                        return kErrMemory;
                    sized.SetOrigin(shown.left, shown.top);
                    target->SetActiveArea(shown);
                    target->BlendIVs(sized);
                }
            }
        }
    }

    // Drawing may have narrowed the active area, to the overlay for example; greying and tint must
    // reach the whole cell.
    target->ResetActiveArea();
    if (greyed) target->DesaturateIVs();
    if (selectionState == kSelected) {
        // Tints the target and not the thumbnail, which would keep the tint after the slide is
        // deselected.
        long err = TintSelected(target);
        if (err != kNoErr) return err;
    }
    return kNoErr;
}

// ---------------------------------------------------------------------------------------------------------
// Frame pictures

long LoadResourceImage(CImage **picture, CSpoolSys *spool, int32_t number)
{
    if (!picture) return kErrMemory;
    *picture = nullptr;
    if (!spool) return kErrState;
    // The spool is only compared, never read: the picture comes from the resource file, and a
    // spool other than these two is turned away.
    if (spool != CSpoolSys::Default() && spool != CAppl::SpoolEnv()) return kErrEmpty;
    std::string path;
    if (CPlatform::ResolveApplRelative(g_frames.resourcePath.c_str(), path) != kNoErr) return kErrResource;
    CResourceEnv env(path);
    if (env.Error() != kNoErr) return kErrResource;
    std::unique_ptr<CImage> made(new (std::nothrow) CImage());
    if (!made) return kErrMemory;
    long err = env.LoadImage(number, *made);
    if (err != kNoErr) return err;
    if (!made->IsValid()) return kErrResource;
    *picture = made.release();
    return kNoErr;
}

long LoadSlideFrameImages(CSpoolSys *spool)
{
    // Drops the earlier pictures first, so the call can be repeated. If the overlay then fails to
    // load, the empty frame stays loaded and the slot colour is not updated.
    FreeSlideFrameImages();
    long err = LoadResourceImage(&g_frames.emptyFrame, spool, kEmptyFrameImage);
    if (err != kNoErr) return err;
    err = LoadResourceImage(&g_frames.overlay, spool, kFrameOverlayImage);
    if (err != kNoErr) return err;
    CImNavigator nav(g_frames.emptyFrame);
    if (nav.IsValid() && nav.Width() > 0 && nav.Height() > 0) g_frames.emptySlotColour = *nav.FirstPixel();
    return kNoErr;
}

void FreeSlideFrameImages()
{
    delete g_frames.emptyFrame;
    delete g_frames.overlay;
    // Drawing tests these pointers for null, and a second call then deletes nothing.
    g_frames.emptyFrame = nullptr;
    g_frames.overlay = nullptr;
}

uint32_t SlideEmptySlotColour() { return g_frames.emptySlotColour; }
// The picture remains owned here; the pointer is good until the next load or free of the frame
// pictures.
CImage *SlideEmptyFrameImage() { return g_frames.emptyFrame; }
CImage *SlideFrameOverlayImage() { return g_frames.overlay; }
// Takes effect at the next load; pictures already loaded stay as they are.
void SetSlideFrameResourcePath(const std::string &path) { g_frames.resourcePath = path; }
