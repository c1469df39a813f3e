/*
 * Tells file kinds apart by extension and turns a link's file facts into sort keys, comparisons
 * and the lines of the info panel. The kind tests all end in Matches, and disk facts are asked of
 * CFolderWalk::Facts afresh on each call, so nothing is cached here. The key functions accept a
 * null link and answer 0 or an empty value. FillPebbleInfoPanel writes through the shared pointer
 * g_infoPanel, so it does nothing until SetPebbleInfoPanel has been called.
 */
#include "collect/FileKinds.h"

#include "collect/CollectSeams.h"
#include "os/CFolderWalk.h"
#include "kelvo/ui/CElement.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace {

CElement *g_infoPanel = nullptr;

// The extension of the last path component, dot included; a dot in a folder name does not count.
std::string_view Extension(std::string_view path)
{
    size_t cut = path.find_last_of("\\/:");
    std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // The last dot counts: "a.b.SHW" gives ".SHW", while "C:\old.shw\intro" has the leaf "intro"
    // and gives an empty view.
    size_t dot = leaf.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : leaf.substr(dot);
}

uint8_t Matches(std::string_view path, const char *ext)
{
    std::string_view e = Extension(path);
    if (!ext || e.size() != 4) return 0;
    // Only e is lowered, so an ext holding a capital never matches. The zero test keeps a short
    // ext from being read past its end, and the cast is needed because tolower is undefined for
    // negative char values.
    for (size_t i = 0; i < 4; ++i)
        if (ext[i] == 0 || std::tolower(static_cast<unsigned char>(e[i])) != ext[i]) return 0;
    return ext[4] == 0 ? 1 : 0;
}

bool Facts(const CImLink *link, FileFacts &facts)
{
    return link && CFolderWalk::Facts(link->FileSpec().PosixPath(), facts) == 0;
}

// Compares rather than subtracts, since the difference of two unsigned 64-bit values carries no
// sign.
template <typename T> int ThreeWay(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

void PutText(const char *name, const std::string &text)
{
    CElement *e = g_infoPanel->FindByPathName(name);
    // A panel without this element is left as it is; an element that is not a text element is
    // shown but gets no text.
    if (!e) return;
    if (auto *tx = dynamic_cast<CTxElement *>(e)) {
        tx->SetText(text, 0);
        tx->TxChanged(1, 1, 1);
        tx->ResizeAroundTx(1, 0, 1, C2iVector{0, 0}, C2iVector{0, 0});
    }
    e->Show(1);
}

} // namespace

uint8_t HasExtension(const CFileSp &spec, const char *ext) { return Matches(spec.path, ext); }
uint8_t IsShowFile(const CFileSp &spec) { return HasExtension(spec, ".shw"); }
uint8_t IsStandAloneShowFile(const CFileSp &spec) { return HasExtension(spec, ".sas"); }
uint8_t IsShowPageFile(const CFileSp &spec) { return HasExtension(spec, ".shp"); }
uint8_t IsMovieFile(const CFileSp &spec) { return HasExtension(spec, ".avi"); }
uint8_t IsShowPageLink(const CImLink *link) { return link ? IsShowPageFile(link->FileSpec()) : 0; }
uint8_t IsMovieLink(const CImLink *link) { return link ? IsMovieFile(link->FileSpec()) : 0; }

std::string PebbleKeyImageType(const CImLink *link) { return link ? link->ImageType() : std::string(); }
C2iVector PebbleKeyImageSize(const CImLink *link) { return link ? link->ImageSize() : C2iVector{}; }

int32_t PebbleKeyFileSize(const CImLink *link)
{
    FileFacts facts;
    if (!Facts(link, facts)) return 0;
    // Keeps the low 32 bits, so ordering by this key holds for files under 2 GiB; CompareFileSizes
    // uses all 64.
    return int32_t(uint32_t(facts.size & 0xFFFFFFFFu));
}

int32_t FileDateKey(uint64_t lastWrite)
{
    // 1 January 1904 as a FILETIME.
    const int64_t base = 95616288000000000LL / 10000000LL;
    const int64_t w = int64_t(lastWrite) / 10000000LL;
    // Unsigned subtraction makes the wrap well defined. A file written one hour after the base
    // gives -3600.
    return int32_t(uint32_t(uint64_t(base)) - uint32_t(uint64_t(w)));
}

int32_t PebbleKeyFileDate(const CImLink *link)
{
    FileFacts facts;
    if (!Facts(link, facts)) return 0;
    return FileDateKey(facts.lastWriteTime);
}

int CompareFileDates(const CImLink *a, const CImLink *b)
{
    FileFacts fa, fb;
    uint64_t ta = Facts(a, fa) ? fa.lastWriteTime : 0;
    uint64_t tb = Facts(b, fb) ? fb.lastWriteTime : 0;
    // The arguments are swapped to put newer files first; a file without facts counts as time 0
    // and so goes last.
    return ThreeWay(tb, ta);
}

int CompareFileSizes(const CImLink *a, const CImLink *b)
{
    FileFacts fa, fb;
    uint64_t sa = Facts(a, fa) ? fa.size : 0;
    uint64_t sb = Facts(b, fb) ? fb.size : 0;
    // Not swapped: smaller files come first, and a missing file ranks with the empty ones.
    return ThreeWay(sa, sb);
}

long QueryFileInfo(const CFileSp &spec, CFileInfoRecord &record)
{
    record = CFileInfoRecord();
    FileFacts facts;
    if (CFolderWalk::Facts(spec.PosixPath(), facts) != 0) return -43;
    record.creationLow = uint32_t(facts.creationTime);
    record.creationHigh = uint32_t(facts.creationTime >> 32);
    record.lastWriteLow = uint32_t(facts.lastWriteTime);
    record.lastWriteHigh = uint32_t(facts.lastWriteTime >> 32);
    record.sizeHigh = uint32_t(facts.size >> 32);
    record.sizeLow = uint32_t(facts.size);
    return 0;
}

void SetPebbleInfoPanel(CElement *panel) { g_infoPanel = panel; }

long FillPebbleInfoPanel(const CImLink *link)
{
    // IsLive comes before Visible because the stored pointer may outlast its element.
    if (!link || !g_infoPanel || !CElement::IsLive(g_infoPanel) || !g_infoPanel->Visible()) return 0;
    PutText("filename text", link->ImageName());
    CFileInfoRecord info;
    // The result can be ignored: on failure the record stays zeroed and the panel shows a size of
    // 0.
    QueryFileInfo(link->FileSpec(), info);
    C2iVector size = link->ImageSize();
    // Each label is copied before the next lookup overwrites the shared buffer.
    std::string w = AppStringCopy(140), h = AppStringCopy(141);
    std::string kb = AppStringCopy(142), channels = AppStringCopy(143);
    char text[512];
    // The shift rounds down to whole units of 1024 bytes, so 2047 bytes show as 1.
    std::snprintf(text, sizeof text, "%s: %d, %s: %d, %s: %d", w.c_str(), int(size.x), h.c_str(), int(size.y),
                  kb.c_str(), int(info.sizeLow >> 10));
    PutText("filesize text", text);
    std::snprintf(text, sizeof text, "%s: %d", channels.c_str(), 3);
    PutText("filechannels text", text);
    PutText("filemode text", link->ImageType());
    return 0;
}

intptr_t ReturnZero(void *) { return 0; }
