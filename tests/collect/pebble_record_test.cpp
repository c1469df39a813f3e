// The pebble record and the desktop's stored form: golden bytes, reading back on another surface, and
// stored blocks that are damaged in every way the reader must survive.
#include "pebble_fixture.h"

#include "kelvo/core/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace pebbletest;

namespace {

float F(const uint8_t *p) { return ReadLEFloat(p); }

// The stack's bytes, bottom first.
std::vector<uint8_t> Image(const CStack &s) { return std::vector<uint8_t>(s.Image(), s.Image() + s.Size()); }

class PebbleRecord : public PebbleTest {};

TEST_F(PebbleRecord, TheRecordIsLittleEndianWithItsPresenceBits)
{
    CImElement *p = Pebble(200, 100);
    Place(p, 64, 48, 32, 16);
    CPebbleInfo *info = GetPebbleInfo(p);
    info->SetLayoutRect(0, 0.25f, 0.5f, 10, 20);
    info->SetLayoutRect(3, 0.75f, 0.125f, 30, 40);
    info->SetPlacement(0.5f, 0.25f, 64, 32);
    uint8_t b[CPebbleInfo::kRecordBytes];
    info->Encode(b);
    EXPECT_EQ(ReadLE32(b + 112), 0x11u);
    EXPECT_EQ(F(b + 0), 0.25f);
    EXPECT_EQ(F(b + 12), 20.0f);
    EXPECT_EQ(F(b + 48), 0.75f);
    EXPECT_EQ(F(b + 60), 40.0f);
    EXPECT_EQ(F(b + 16), 0.0f);   // slot 1 absent, zeros
    EXPECT_EQ(F(b + 80), 0.5f);
    EXPECT_EQ(F(b + 92), 32.0f);
    // The live placement: relative position, and the relative size times the surface (640 x 480).
    EXPECT_EQ(F(b + 96), 0.1f);
    EXPECT_EQ(F(b + 100), 0.1f);
    EXPECT_FLOAT_EQ(F(b + 104), 32.0f);
    EXPECT_FLOAT_EQ(F(b + 108), 16.0f);
    for (size_t i = 116; i < CPebbleInfo::kRecordBytes; ++i) ASSERT_EQ(b[i], 0) << i;
    for (int slot = 0; slot < CPebbleInfo::kSlots; ++slot) info->SetLayoutRect(slot, 0, 0, 0, 0);
    info->Encode(b);
    EXPECT_EQ(ReadLE32(b + 112), 0x37u);

    CStack stack;
    ASSERT_EQ(info->Write(stack), 0);
    ASSERT_EQ(stack.Size(), CPebbleInfo::kRecordBytes);
    EXPECT_EQ(std::memcmp(stack.Image(), b, CPebbleInfo::kRecordBytes), 0);
}

TEST_F(PebbleRecord, TheDesktopRecordDividesTheSizesByTheScale)
{
    CImElement *p = Pebble(200, 100);
    Place(p, 64, 48, 40, 20);
    CPebbleInfo *info = GetPebbleInfo(p);
    info->scale = 1.25f;
    info->kind = kPebbleMovie;
    uint8_t b[CPebbleNet::kDesktopRecordBytes];
    CPebbleNet::EncodeDesktopRecord(p, b);
    for (size_t i = 0; i < 32; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(F(b + 32), 0.1f);
    EXPECT_EQ(F(b + 36), 0.1f);
    EXPECT_FLOAT_EQ(F(b + 48), 40.0f / 640.0f / 1.25f);
    EXPECT_FLOAT_EQ(F(b + 52), 20.0f / 480.0f / 1.25f);
    EXPECT_EQ(int32_t(ReadLE32(b + 64)), info->baseWidth);
    EXPECT_EQ(int32_t(ReadLE32(b + 68)), info->baseHeight);
    EXPECT_EQ(F(b + 72), 1.25f);
    EXPECT_EQ(ReadLE32(b + 76), 2u);
    for (size_t i = 80; i < CPebbleNet::kDesktopRecordBytes; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(PebbleRecord, AnEmptyDesktopIsFourZeroBytesAndRestoresNothing)
{
    CStack stack;
    ASSERT_EQ(desktop->Flatten(stack), 0);
    EXPECT_EQ(Image(stack), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(desktop->Expand(stack), 0);
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_TRUE(Pebbles().empty());
}

TEST_F(PebbleRecord, ReadingWithTheDropFlagConsumesTheRecordOnlyAndAShowPebbleKeepsItsSize)
{
    CImElement *p = Pebble(200, 100);
    Place(p, 64, 48, 32, 16);
    CPebbleInfo *info = GetPebbleInfo(p);
    CStack stack;
    CPebbleInfo other;
    other.SetLayoutRect(2, 1, 2, 3, 4);
    ASSERT_EQ(other.Write(stack), 0);
    CStack keep;
    ASSERT_EQ(other.Write(keep), 0);
    ASSERT_EQ(info->Read(stack, kPebblePicture, 1), 0);
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(info->layoutPresent[2], 0);
    EXPECT_EQ(p->Location(), CiRect(48, 64, 64, 96));
    C2Vector pos, size;
    info->GetLayoutRect(1, pos, size);
    EXPECT_EQ(pos.x + pos.y + size.x + size.y, 0.0f);

    // A show pebble's record moves it but leaves its size alone.
    Place(p, 320, 240, 80, 40);
    CStack record;
    ASSERT_EQ(info->Write(record), 0);
    Place(p, 0, 0, 32, 16);
    ASSERT_EQ(info->Read(record, kPebbleShow, 0), 0);
    EXPECT_EQ(p->Location(), CiRect(240, 320, 256, 352));
}

// Three pebbles, one scaled to 1.25, come back in order on a bigger surface: same relative place and
// size, the scale kept. The record alone would keep the pixel size; the desktop's own record restores
// the relative size.
TEST_F(PebbleRecord, ThreePebblesComeBackInOrderOnABiggerSurface)
{
    std::vector<CImElement *> three = {Pebble(200, 100), Pebble(100, 200), Pebble(150, 150)};
    Place(three[0], 64, 48, 32, 16);
    Place(three[1], 320, 120, 16, 32);
    Place(three[2], 500, 400, 40, 40);
    GetPebbleInfo(three[2])->scale = 1.25f;
    std::vector<std::string> names;
    std::vector<C2Vector> rel, relSize;
    for (CImElement *p : three) {
        names.push_back(GetPebbleInfo(p)->link->ImageName());
        rel.push_back(p->Positioner()->relPos);
        relSize.push_back(p->Positioner()->relSize);
    }
    CStack stack;
    ASSERT_EQ(desktop->Flatten(stack), 0);
    EXPECT_EQ(stack.Size(), 3 * (176 + 120 + 608) + 4u);
    MakeSurface("wide surface");
    ASSERT_EQ(desktop->Expand(stack), 0);
    EXPECT_EQ(stack.Size(), 0u);
    std::vector<CImElement *> back = Pebbles();
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(GetPebbleInfo(back[i])->link->ImageName(), names[i]) << i;
        EXPECT_FLOAT_EQ(back[i]->Positioner()->relPos.x, rel[i].x) << i;
        EXPECT_FLOAT_EQ(back[i]->Positioner()->relPos.y, rel[i].y) << i;
        EXPECT_FLOAT_EQ(back[i]->Positioner()->relSize.x, relSize[i].x) << i;
        EXPECT_FLOAT_EQ(back[i]->Positioner()->relSize.y, relSize[i].y) << i;
        EXPECT_EQ(back[i]->Visible(), true);
    }
    EXPECT_EQ(GetPebbleInfo(back[2])->scale, 1.25f);
    EXPECT_EQ(back[0]->Location(), CiRect(60, 80, 80, 120));
    EXPECT_EQ(Said("notify"), 0);

    // The record alone keeps the pixel size on the bigger surface.
    CStack one;
    CPebbleInfo *info = GetPebbleInfo(back[0]);
    Place(back[0], 80, 60, 32, 16);
    ASSERT_EQ(info->Write(one), 0);
    Place(back[0], 0, 0, 50, 50);
    ASSERT_EQ(info->Read(one, kPebblePicture, 0), 0);
    EXPECT_EQ(back[0]->Location(), CiRect(60, 80, 76, 112));
}

} // namespace
