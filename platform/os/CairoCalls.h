// The cairo calls of printing (the preview's paper, PDF files, the pages sent to a printer), reached
// through our late library libvornos_cairo.so, so cairo loads with the first page drawn for printing and
// not at program start.
#pragma once

#include "os/LateCalls.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#define VORN_CAIRO_CALLS(X)                                                                                      \
    X(cairo_create) X(cairo_destroy) X(cairo_status) X(cairo_save) X(cairo_restore) X(cairo_scale)                \
    X(cairo_translate) X(cairo_rectangle) X(cairo_fill) X(cairo_move_to) X(cairo_set_source_rgb)                   \
    X(cairo_set_source_rgba) X(cairo_set_source_surface) X(cairo_show_page) X(cairo_show_text)                     \
    X(cairo_set_scaled_font) X(cairo_matrix_init_identity) X(cairo_matrix_init_scale)                              \
    X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_mark_dirty)            \
    X(cairo_surface_status) X(cairo_image_surface_create) X(cairo_image_surface_create_for_data)                   \
    X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride) X(cairo_pdf_surface_create_for_stream)       \
    X(cairo_pdf_surface_set_metadata) X(cairo_font_face_destroy) X(cairo_font_face_set_user_data)                  \
    X(cairo_font_face_status) X(cairo_ft_font_face_create_for_ft_face) X(cairo_font_options_create)                \
    X(cairo_font_options_destroy) X(cairo_font_options_set_antialias) X(cairo_font_options_set_hint_metrics)       \
    X(cairo_font_options_set_hint_style) X(cairo_scaled_font_create) X(cairo_scaled_font_destroy)                  \
    X(cairo_scaled_font_extents) X(cairo_scaled_font_status) X(cairo_scaled_font_text_extents)

namespace vornos {

VORN_LATE_CALLS_STRUCT(CairoCalls, VORN_CAIRO_CALLS);

// The calls, cairo loaded on the first call; null when it cannot be had.
inline const CairoCalls *Cairo()
{
    static const auto *calls = static_cast<const CairoCalls *>(LateCalls("libvornos_cairo.so", "VornCairoCalls"));
    return calls;
}

}  // namespace vornos
