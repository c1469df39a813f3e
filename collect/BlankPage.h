// The blank page a show can end on: a 640 x 480 show page of one colour in a page file of its own.
#pragma once

#include <cstdint>

class CImLink;

constexpr int32_t kBlankPageWidth = 640;
constexpr int32_t kBlankPageHeight = 480;

// A page file of the colour (alpha on top), recorded for deletion when the program ends, and a link to it
// in the global link table. 0, 9 when the page or the link cannot be had, or the file's code; link is
// null on failure.
long MakeBlankPage(uint32_t colour, CImLink *&link);
