// The installed scalable font faces (TrueType and OpenType) that FreeType can draw, found with fontconfig.
//
// Faces are sorted by family, weight, slant and file, so lookups and fallbacks are the same on every run.
// A machine with no such fonts gives an empty list, which is not a failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornos {

struct CFontFace {
    std::string family;      // the face name the system shows and stores
    std::string style;       // "Regular", "Bold Italic", ...
    int32_t weight = 400;    // 100 .. 900, 400 normal, 700 bold
    bool italic = false;
    std::string file;
    int32_t index = 0;       // face index inside the file
};

// The 60-byte record a family is listed as: 32-bit fields up to the quality byte, a 32-byte face name.
struct CLogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    char faceName[32] = {};
};
static_assert(sizeof(CLogFont) == 60);

class CFontList {
public:
    // Asks fontconfig afresh (its configuration as the environment names it now). 0; 9 when fontconfig
    // cannot be started. No fonts gives 0 and an empty list.
    long Scan();

    const std::vector<CFontFace> &Faces() const { return faces_; }
    // Family names, sorted, each once.
    const std::vector<std::string> &Families() const { return families_; }
    // One record per family, in Families() order; names longer than 31 bytes are cut.
    std::vector<CLogFont> FamilyRecords() const;

    // Index into Families() of the family named exactly so (case matters), or -1.
    int32_t FindFamily(const std::string &family) const;
    // The family's face nearest the asked weight and slant; null when the family is not installed.
    const CFontFace *FindFace(const std::string &family, bool bold, bool italic) const;

private:
    std::vector<CFontFace> faces_;
    std::vector<std::string> families_;
};

} // namespace vornos
