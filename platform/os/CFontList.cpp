/*
 * Collects the scalable TrueType and CFF faces fontconfig knows and answers family and face
 * lookups from that list. Scan has to run first; it sorts the faces and derives the family names
 * in the same order, which the binary search in FindFamily depends on. Face pointers handed out
 * point into the list, so they last only until the next Scan.
 */
#include "os/CFontList.h"

#include "kelvo/core/ResultCodes.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace vornos {

namespace {

std::string Text(FcPattern *p, const char *object)
{
    // Takes the first value only. Returning a std::string copies the text, which belongs to the
    // pattern and goes away with it.
    FcChar8 *s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char *>(s) : "";
}

// fontconfig's weight scale turned into the 100 .. 900 one records use.
int32_t RecordWeight(int fcWeight)
{
    double w = FcWeightToOpenTypeDouble(double(fcWeight));
    // fontconfig answers a negative value for a weight it cannot convert, which is taken as
    // regular. Bold, 200 on its scale, becomes 700.
    if (w <= 0) w = 400;
    return std::clamp(int32_t(w + 0.5), 1, 1000);
}

} // namespace

long CFontList::Scan()
{
    faces_.clear();
    families_.clear();
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config) return kErrMemory;
    // An empty pattern restricts nothing, so every font is listed.
    FcPattern *pattern = FcPatternCreate();
    // The listed patterns carry only these properties; one read in the loop below must be named
    // here too.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX,
                                            FC_SCALABLE, FC_FONTFORMAT, nullptr);
    FcFontSet *set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern *p = set->fonts[i];
            FcBool scalable = FcFalse;
            // A font that does not state whether it scales is treated as a bitmap font and
            // skipped.
            if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
            std::string format = Text(p, FC_FONTFORMAT);
            if (format != "TrueType" && format != "CFF") continue;
            CFontFace face;
            face.family = Text(p, FC_FAMILY);
            face.file = Text(p, FC_FILE);
            if (face.family.empty() || face.file.empty()) continue;
            face.style = Text(p, FC_STYLE);
            int value = 0;
            // value is used only after a match, so a missing property leaves the face's default
            // instead of the previous property's number.
            if (FcPatternGetInteger(p, FC_WEIGHT, 0, &value) == FcResultMatch) face.weight = RecordWeight(value);
            // Oblique counts as italic as well.
            if (FcPatternGetInteger(p, FC_SLANT, 0, &value) == FcResultMatch) face.italic = value != FC_SLANT_ROMAN;
            if (FcPatternGetInteger(p, FC_INDEX, 0, &value) == FcResultMatch) face.index = value;
            faces_.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);

    // Family comes first so that its faces lie together. The key covers every field filled above,
    // so unique drops only faces equal in all of them.
    auto key = [](const CFontFace &f) { return std::tie(f.family, f.weight, f.italic, f.file, f.index, f.style); };
    std::sort(faces_.begin(), faces_.end(), [&](const CFontFace &a, const CFontFace &b) { return key(a) < key(b); });
    faces_.erase(std::unique(faces_.begin(), faces_.end(),
                             [&](const CFontFace &a, const CFontFace &b) { return key(a) == key(b); }),
                 faces_.end());
    // Comparing with the last name is enough, because the sort has put equal families side by
    // side.
    for (const CFontFace &f : faces_)
        if (families_.empty() || families_.back() != f.family) families_.push_back(f.family);
    return kNoErr;
}

std::vector<CLogFont> CFontList::FamilyRecords() const
{
    std::vector<CLogFont> records(families_.size());
    for (size_t i = 0; i < families_.size(); ++i) {
        const std::string &name = families_[i];
        // Names longer than 31 bytes are cut in the record, while FindFace below still gets the
        // full name.
        std::memcpy(records[i].faceName, name.data(), std::min<size_t>(name.size(), 31));
        if (const CFontFace *f = FindFace(name, false, false)) {
            records[i].weight = f->weight;
            records[i].italic = f->italic ? 1 : 0;
        }
    }
    return records;
}

int32_t CFontList::FindFamily(const std::string &family) const
{
    auto it = std::lower_bound(families_.begin(), families_.end(), family);
    // lower_bound gives the first name not less than the one sought, which may be a different
    // family, hence the equality test.
    return it != families_.end() && *it == family ? int32_t(it - families_.begin()) : -1;
}

const CFontFace *CFontList::FindFace(const std::string &family, bool bold, bool italic) const
{
    const int32_t want = bold ? 700 : 400;
    const CFontFace *best = nullptr;
    // The lowest score wins. For bold upright, weight 600 scores 200, weight 800 scores 201 and an
    // italic 700 scores 10000, so the lighter of two equally distant weights is taken. With
    // weights of 1 to 1000 the weight part stays below 1400 and cannot outweigh a wrong slant.
    int bestScore = 0;
    for (const CFontFace &f : faces_) {
        if (f.family != family) continue;
        // Slant matters more than weight: a synthesised slant looks worse than a synthesised weight.
        int score = (f.italic != italic ? 10000 : 0) + std::abs(f.weight - want) * 2 + (f.weight > want ? 1 : 0);
        // Strictly less keeps the earlier face in sort order on a tie; an unknown family leaves
        // best null.
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    return best;
}

} // namespace vornos
