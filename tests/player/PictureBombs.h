// JPEG files that cost far more to decode than their size suggests: a small picture whose frame header
// declares a huge one, and a progressive picture whose last scan is repeated.
#pragma once

#include "tools/showwriter/ShowWriter.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace bombs {

struct Segment {
    size_t at = 0, end = 0;   // the marker's first byte, and one past its entropy-coded data for a scan
    uint8_t marker = 0;
};

// The file's marker segments after SOI, up to and including EOI.
inline std::vector<Segment> Segments(const std::vector<uint8_t> &b)
{
    std::vector<Segment> out;
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (b[i] != 0xFF) throw std::runtime_error("not at a marker");
        Segment s;
        s.at = i;
        s.marker = b[i + 1];
        if (s.marker == 0xD9) {
            s.end = i + 2;
            out.push_back(s);
            break;
        }
        size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
        size_t j = i + 2 + length;
        if (s.marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a restart.
            while (j + 1 < b.size() && !(b[j] == 0xFF && b[j + 1] != 0 && (b[j + 1] < 0xD0 || b[j + 1] > 0xD7))) ++j;
        }
        s.end = j;
        out.push_back(s);
        i = j;
    }
    return out;
}

inline int CountScans(const std::vector<uint8_t> &b)
{
    int n = 0;
    for (const Segment &s : Segments(b)) n += s.marker == 0xDA;
    return n;
}

// Writes a new size into the frame header (baseline, extended or progressive).
inline void DeclareSize(std::vector<uint8_t> &b, uint16_t w, uint16_t h)
{
    for (const Segment &s : Segments(b))
        if (s.marker == 0xC0 || s.marker == 0xC1 || s.marker == 0xC2) {
            b[s.at + 5] = uint8_t(h >> 8);
            b[s.at + 6] = uint8_t(h);
            b[s.at + 7] = uint8_t(w >> 8);
            b[s.at + 8] = uint8_t(w);
            return;
        }
    throw std::runtime_error("no frame header");
}

// The file with its last scan repeated until it holds `scans` scans (libjpeg decodes each repeat again).
inline std::vector<uint8_t> WithScans(const std::vector<uint8_t> &b, int scans)
{
    std::vector<Segment> all = Segments(b);
    const Segment *last = nullptr;
    for (const Segment &s : all)
        if (s.marker == 0xDA) last = &s;
    if (!last) throw std::runtime_error("no scan");
    int have = CountScans(b);
    std::vector<uint8_t> out(b.begin(), b.begin() + long(last->end));
    for (; have < scans; ++have) out.insert(out.end(), b.begin() + long(last->at), b.begin() + long(last->end));
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// A few hundred bytes of baseline JPEG declaring w x h: its data runs out at once.
inline std::vector<uint8_t> DeclaredHuge(uint16_t w, uint16_t h)
{
    std::vector<uint8_t> b = testshow::MakeJpeg(16, 16, testshow::JpegKind::Baseline, 50);
    DeclareSize(b, w, h);
    return b;
}

// A progressive JPEG declaring w x h whose last scan is repeated to make `scans` scans.
inline std::vector<uint8_t> ScanBomb(uint16_t w, uint16_t h, int scans)
{
    std::vector<uint8_t> b = testshow::MakeJpeg(64, 64, testshow::JpegKind::Progressive, 75);
    DeclareSize(b, w, h);
    return WithScans(b, scans);
}

}  // namespace bombs
