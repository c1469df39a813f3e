// A font style: a TrueType face, a size and a colour with alpha; measures and draws Windows-1252 texts.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <string>

class CFoStyle : public CBaseObject {
public:
    // face is a font file path or a file name found under /usr/share/fonts; empty or unknown faces fall back
    // to DejaVu Sans, then to any TrueType file there. Not valid when no face can be loaded.
    explicit CFoStyle(const std::string &face = std::string(), float size = 12.0f,
                      const CImVector &colour = CImVector(255, 0, 0, 0));

    // The face file in use.
    const std::string &FacePath() const { return path_; }
    void SetFace(const std::string &face);
    // Pixel size: m00 the width, m11 the height; the other entries are kept at 0.
    C22Matrix matrix;
    float width = 0;
    void SetSize(float size) { matrix.m00 = matrix.m11 = size; }
    float Size() const { return matrix.m11; }
    CImVector colour;

    // The text's extent around its origin (the baseline's left end): top above the baseline is negative.
    CiRect Bounds(const char *text) const;
    CiRect Bounds(const std::string &text) const { return Bounds(text.c_str()); }
    // Draws with the style's colour and alpha, baseline origin at point, inside the active area. The
    // destination's alpha is composed too, so texts can be drawn into transparent pictures.
    void Draw(CImage &image, const char *text, C2iVector point) const;
    void Draw(CImage &image, const std::string &text, C2iVector point) const { Draw(image, text.c_str(), point); }

private:
    std::string path_;
};
