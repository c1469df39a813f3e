// Rectangles, points, vectors and the 2 x 2 matrix used wherever there is geometry.
#pragma once

#include <algorithm>
#include <cstdint>

// {top, left, bottom, right}, bottom and right exclusive; this order holds in memory, records and plug-ins.
struct CiRect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;

    constexpr CiRect() = default;
    constexpr CiRect(int32_t t, int32_t l, int32_t b, int32_t r) : top(t), left(l), bottom(b), right(r) {}

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool operator==(const CiRect &) const = default;

    void Offset(int32_t dx, int32_t dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // The union with an empty rectangle is the other one.
    void Union(const CiRect &o) {
        if (o.IsEmpty()) return;
        if (IsEmpty()) { *this = o; return; }
        top = std::min(top, o.top); left = std::min(left, o.left);
        bottom = std::max(bottom, o.bottom); right = std::max(right, o.right);
    }
    // Empty (all zero) when the two do not meet.
    CiRect Intersect(const CiRect &o) const {
        CiRect r(std::max(top, o.top), std::max(left, o.left), std::min(bottom, o.bottom), std::min(right, o.right));
        return r.IsEmpty() ? CiRect() : r;
    }
    // Centre inside another rectangle, integer division toward zero.
    void CenterH(const CiRect &o) { int32_t w = Width(); left = o.left + (o.Width() - w) / 2; right = left + w; }
    void CenterV(const CiRect &o) { int32_t h = Height(); top = o.top + (o.Height() - h) / 2; bottom = top + h; }
};
static_assert(sizeof(CiRect) == 16);

struct C2iVector {
    int32_t x = 0, y = 0;
    constexpr bool operator==(const C2iVector &) const = default;
};

struct C2Vector {
    float x = 0, y = 0;
};

// m00 m01 / m10 m11; the slide orientation is composed as M := M x R.
struct C22Matrix {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;

    C22Matrix &operator*=(const C22Matrix &r) {
        C22Matrix a = *this;
        m00 = a.m00 * r.m00 + a.m01 * r.m10;
        m01 = a.m00 * r.m01 + a.m01 * r.m11;
        m10 = a.m10 * r.m00 + a.m11 * r.m10;
        m11 = a.m10 * r.m01 + a.m11 * r.m11;
        return *this;
    }
};
