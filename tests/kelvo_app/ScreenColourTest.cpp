// The screen colour under a desktop point comes from the frame the back end last presented.
#include "AppFixture.h"

#include <vector>

class ScreenColourTest : public AppFixture {};

TEST_F(ScreenColourTest, ReadsThePresentedFrameAndKeepsTheLastColourOutsideIt) {
    uint32_t rgb = 0x123456;
    EXPECT_FALSE(CPlatform::ScreenColour(C2iVector{5, 5}, rgb));
    EXPECT_EQ(rgb, 0u) << "no frame yet: black";

    const CiRect desk = CPlatform::KelvoDesktop();
    const int32_t w = desk.Width(), h = desk.Height();
    std::vector<uint32_t> frame(size_t(w) * size_t(h), 0xFF000000u);
    frame[size_t(7) * size_t(w) + 3] = 0xFFFF0000u;             // pure red
    frame[size_t(h - 1) * size_t(w) + size_t(w - 1)] = 0x80102030u;   // alpha is not part of the colour
    Off().Present(frame.data(), w, h, w, CiRect(0, 0, h, w));

    struct Case { C2iVector at; bool on; uint32_t want; };
    const Case cases[] = {
        {{desk.left + 3, desk.top + 7}, true, 0x00FF0000u},
        {{desk.right - 1, desk.bottom - 1}, true, 0x00102030u},
        {{desk.left - 1, desk.top + 7}, false, 0x00102030u},   // off our screen: the last colour stays
        {{desk.left + 3, desk.bottom}, false, 0x00102030u},
        {{desk.left, desk.top}, true, 0u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CPlatform::ScreenColour(c.at, rgb), c.on) << c.at.x << "," << c.at.y;
        EXPECT_EQ(rgb, c.want) << c.at.x << "," << c.at.y;
    }

    // A later present of a part changes only that part.
    frame[size_t(7) * size_t(w) + 3] = 0xFF00FF00u;
    Off().Present(frame.data(), w, h, w, CiRect(7, 3, 8, 4));
    ASSERT_TRUE(CPlatform::ScreenColour(C2iVector{desk.left + 3, desk.top + 7}, rgb));
    EXPECT_EQ(rgb, 0x0000FF00u);
}
