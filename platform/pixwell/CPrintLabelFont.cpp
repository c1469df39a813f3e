/*
 * Measures and draws labels with a cairo scaled font that each object builds on demand. The faces
 * behind it are shared through a process-wide map keyed by file path, while the scaled font
 * belongs to the object: SetSize drops it and Scaled makes it again at the new size. Measure and
 * Draw split labels and space lines in the same way, so a size found by Fit holds when the label
 * is drawn. Without a usable face, Measure gives 0 x 0 and Draw does nothing.
 */
#include "pixwell/CPrintLabelFont.h"

#include "kelvo/core/CIntlSupport.h"
#include "kelvo/ui/CFoStyle.h"
#include "pixwell/PrintLayout.h"

#include "os/CairoCalls.h"
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using vornos::Cairo;

namespace {

// Guards both the library handle and the face map; FaceFor holds it for its whole run.
std::mutex gFaceLock;
FT_Library gLibrary = nullptr;
// One cairo face per font file for the whole run: the FreeType face lives as long as the cairo face.
std::map<std::string, cairo_font_face_t *> gFaces;
// Only its address matters: cairo uses that to tell one piece of user data from another.
cairo_user_data_key_t gFaceKey;

// Run by cairo when it destroys the face, as cairo does not free a FreeType face it was handed.
void DoneFace(void *face) { FT_Done_Face(static_cast<FT_Face>(face)); }

cairo_font_face_t *FaceFor(const std::string &path)
{
    std::lock_guard<std::mutex> hold(gFaceLock);
    // A stored null is a hit too, so a font file that failed once is not tried again.
    if (auto it = gFaces.find(path); it != gFaces.end()) return it->second;
    cairo_font_face_t *made = nullptr;
    FT_Face ft = nullptr;
    if ((gLibrary || FT_Init_FreeType(&gLibrary) == 0) && FT_New_Face(gLibrary, path.c_str(), 0, &ft) == 0) {
        made = Cairo()->cairo_ft_font_face_create_for_ft_face(ft, 0);
        // Until the user data is attached the FreeType face still belongs to this function, so
        // both are released here, the cairo face first because it refers to the other.
        if (Cairo()->cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS ||
            Cairo()->cairo_font_face_set_user_data(made, &gFaceKey, ft, DoneFace) != CAIRO_STATUS_SUCCESS) {
            Cairo()->cairo_font_face_destroy(made);
            FT_Done_Face(ft);
            made = nullptr;
        }
    }
    // The map keeps the only counted reference made here; callers borrow the face and must not
    // destroy it.
    gFaces[path] = made;
    return made;
}

} // namespace

CPrintLabelFont::CPrintLabelFont(const CFoStyle *style)
{
    // Supplies face and size when the style is null or invalid. The colour is not taken from it,
    // so colour_ then keeps its member default.
    CFoStyle fallback;
    const CFoStyle *use = style && style->IsValid() ? style : &fallback;
    // Without cairo the font is not usable and nothing is measured or drawn with it.
    if (use->IsValid() && Cairo()) face_ = FaceFor(use->FacePath());
    if (style && style->IsValid()) colour_ = style->colour;
    size_ = use->Size() > 0 ? use->Size() : 12.0f;
}

CPrintLabelFont::~CPrintLabelFont()
{
    // The face is left alone because gFaces holds it for other labels.
    if (scaled_) Cairo()->cairo_scaled_font_destroy(scaled_);
}

void CPrintLabelFont::SetSize(float size)
{
    if (size == size_) return;
    size_ = size;
    if (scaled_) Cairo()->cairo_scaled_font_destroy(scaled_);
    scaled_ = nullptr;
}

cairo_scaled_font_t *CPrintLabelFont::Scaled()
{
    if (scaled_ || !face_) return scaled_;
    cairo_matrix_t font, ctm;
    // The size goes into the font matrix and the other matrix stays identity, so measurements come
    // out in layout units whatever scale the page is drawn at.
    Cairo()->cairo_matrix_init_scale(&font, size_, size_);
    Cairo()->cairo_matrix_init_identity(&ctm);
    cairo_font_options_t *options = Cairo()->cairo_font_options_create();
    Cairo()->cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    Cairo()->cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    Cairo()->cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    scaled_ = Cairo()->cairo_scaled_font_create(static_cast<cairo_font_face_t *>(face_), &font, &ctm, options);
    Cairo()->cairo_font_options_destroy(options);
    // cairo reports failure through an error object, not a null pointer. It is turned into null
    // here so callers need one test, and the next call tries again.
    if (Cairo()->cairo_scaled_font_status(scaled_) != CAIRO_STATUS_SUCCESS) {
        Cairo()->cairo_scaled_font_destroy(scaled_);
        scaled_ = nullptr;
    }
    return scaled_;
}

C2iVector CPrintLabelFont::Measure(const std::string &label)
{
    cairo_scaled_font_t *font = Scaled();
    if (!font) return {0, 0};
    cairo_font_extents_t fe;
    Cairo()->cairo_scaled_font_extents(font, &fe);
    const std::vector<std::string> lines = PrintLabelLines(label);
    double widest = 0;
    for (const std::string &line : lines) {
        // An empty line adds no width but still counts in the height below.
        if (line.empty()) continue;
        cairo_text_extents_t te;
        Cairo()->cairo_scaled_font_text_extents(font, CIntlSupport::SysToUtf8(line).c_str(), &te);
        widest = std::max(widest, te.x_advance);
    }
    // Rounded up so that a fit is never judged too small: two lines with ascent 11.2 and descent
    // 3.1 make 28.6, reported as 29.
    return {int32_t(std::ceil(widest)), int32_t(std::ceil(double(lines.size()) * (fe.ascent + fe.descent)))};
}

float CPrintLabelFont::Fit(const std::vector<std::string> &labels, float start, int32_t width, int32_t height)
{
    SetSize(std::max(start, 1.0f));
    for (const std::string &label : labels) {
        // The size only goes down from label to label, so one pass is enough. From 1.5 the next
        // step is 1, not 0.5, and there the loop ends even if the label is still too big.
        for (C2iVector m = Measure(label); (m.x > width || m.y > height) && size_ > 1.0f; m = Measure(label))
            SetSize(std::max(size_ - 1.0f, 1.0f));
    }
    return size_;
}

void CPrintLabelFont::Draw(cairo_t *cr, const std::string &label, double centreX, double top)
{
    cairo_scaled_font_t *font = Scaled();
    if (!font || colour_.a == 0) return;
    cairo_font_extents_t fe;
    Cairo()->cairo_scaled_font_extents(font, &fe);
    Cairo()->cairo_save(cr);
    Cairo()->cairo_set_scaled_font(cr, font);
    Cairo()->cairo_set_source_rgba(cr, colour_.r / 255.0, colour_.g / 255.0, colour_.b / 255.0, colour_.a / 255.0);
    // cairo places text by its baseline, so the ascent is added to reach it from the block's top.
    double baseline = top + fe.ascent;
    for (const std::string &line : PrintLabelLines(label)) {
        if (!line.empty()) {
            const std::string utf8 = CIntlSupport::SysToUtf8(line);
            cairo_text_extents_t te;
            Cairo()->cairo_scaled_font_text_extents(font, utf8.c_str(), &te);
            // With centreX 100 and an advance of 30 the line starts at 85.
            Cairo()->cairo_move_to(cr, centreX - te.x_advance / 2, baseline);
            Cairo()->cairo_show_text(cr, utf8.c_str());
        }
        baseline += fe.ascent + fe.descent;
    }
    Cairo()->cairo_restore(cr);
}
