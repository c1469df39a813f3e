/*
 * Keeps a bounded list of text lines, dropping the oldest to make room, and switches the canvas
 * between hidden and in front.
 */
#include "shell/CConsole.h"

// At least one line is kept: with zero, WriteLine would erase from an empty vector.
CConsole::CConsole(int32_t lines, int32_t, const CiRect &rect, uint8_t, uint32_t style, const CImVector *colour,
                   uint32_t limit)
    : CCanvas(rect, 1, style, limit, colour), keep_(lines > 0 ? static_cast<size_t>(lines) : 1)
{
}

void CConsole::WriteLine(const std::string &text)
{
    if (lines_.size() >= keep_)
        lines_.erase(lines_.begin());
    lines_.push_back(text);
}

void CConsole::Toggle()
{
    if (Visible()) {
        Hide();
    } else {
        Show();
        ToFront();
    }
}
