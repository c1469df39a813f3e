// The desktop console: a narrow canvas at the desktop's left edge that keeps the program's log lines,
// hidden until a debug key shows it.
#pragma once

#include "kelvo/ui/CCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class CConsole : public CCanvas {
public:
    // The framework's console arguments (line count and a flag), the rectangle, a byte, the canvas style,
    // no colours and the limit.
    CConsole(int32_t lines, int32_t flag, const CiRect &rect, uint8_t b, uint32_t style,
             const CImVector *colour, uint32_t limit);

    void WriteLine(const std::string &text);
    const std::vector<std::string> &Lines() const { return lines_; }
    // Hides it when visible, else shows it in front.
    void Toggle();

private:
    size_t keep_;
    std::vector<std::string> lines_;
};
