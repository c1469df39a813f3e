// A canvas whose element system is built from a canvas resource ("ornashow", "splash screen").
#pragma once

#include "kelvo/ui/CCanvas.h"

#include <string>

class CHoCanvas : public CCanvas {
public:
    using CCanvas::CCanvas;

    // Made hidden, with its tree; fills the desktop unless the resource gives a rectangle. Null with err_
    // 13 (environment not valid), 14 (no such canvas) or the code of an element that could not be built.
    static CHoCanvas *CreateFromRes(CResourceEnv *env, const std::string &name);
};
