/*
 * Checks saving and loading of PNG files through real files in the temporary folder. One test
 * writes random pixels with padded rows and expects the same values back; the other takes a good
 * file, cuts or alters its bytes and expects a refusal. Crc32 lets a test change the header and
 * still give it a matching checksum, so that the loader judges the size and not the checksum.
 */
#include "kelvo/gfx/CPngFile.h"

#include "kelvo/core/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// The process number in the name keeps test programs that run at the same time off each other's
// files.
std::string TempPath(const char *leaf)
{
    return (std::filesystem::temp_directory_path() / (std::string("vorn_gfx_") + std::to_string(getpid()) + leaf)).string();
}

std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The bitwise CRC-32 that PNG chunks carry. The mask 0u - (c & 1u) is all ones when the low bit is
// set, so the polynomial is applied without a branch.
uint32_t Crc32(const uint8_t *p, size_t n)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void WriteAll(const std::string &path, const uint8_t *data, size_t n)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(data), std::streamsize(n));
}

TEST(PngFile, RoundTripKeepsEveryByteAndHonoursStride)
{
    // A row takes 37 * 4 + 12 = 160 bytes, or 40 pixels. The last three hold 0xdeadbeef and would
    // appear in the picture if the stride were ignored.
    const int32_t w = 37, h = 11, stride = w * 4 + 12;
    std::vector<uint32_t> buf(size_t(stride / 4) * h, 0xdeadbeef);
    std::mt19937 rng(7);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) buf[size_t(y) * (stride / 4) + x] = rng();
    std::string path = TempPath("rt.png");
    ASSERT_EQ(SavePng(path, buf.data(), w, h, stride), kNoErr);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    CImage img;
    ASSERT_EQ(LoadPng(path, img), kNoErr);
    ASSERT_EQ(img.Width(), w);
    ASSERT_EQ(img.Height(), h);
    EXPECT_TRUE(img.usesAlpha);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(img.At(x, y), buf[size_t(y) * (stride / 4) + x]) << x << "," << y;
    std::remove(path.c_str());
}

TEST(PngFile, RefusesMissingDamagedAndBadArguments)
{
    CImage img;
    EXPECT_EQ(LoadPng("/nonexistent/dir/x.png", img), kErrFileNotFound);
    uint32_t px[4] = {1, 2, 3, 4};
    EXPECT_EQ(SavePng(TempPath("bad.png"), px, 0, 1, 4), kErrBadData);
    // Two pixels need 8 bytes per row, so a stride of 4 is too small.
    EXPECT_EQ(SavePng(TempPath("bad.png"), px, 2, 2, 4), kErrBadData);

    std::string good = TempPath("good.png");
    std::vector<uint32_t> pic(64 * 64);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint32_t(i * 2654435761u);
    ASSERT_EQ(SavePng(good, pic.data(), 64, 64, 64 * 4), kNoErr);
    std::vector<uint8_t> bytes = ReadAll(good);
    std::string bad = TempPath("cut.png");
    // The cuts fall before and inside the signature, right after it, inside the header chunk,
    // right after that chunk (8 + 25 = 33), and halfway. The last removes the 12-byte end chunk
    // and one checksum byte of the chunk before it.
    for (size_t len : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), bytes.size() / 2, bytes.size() - 13}) {
        WriteAll(bad, bytes.data(), len);
        EXPECT_NE(LoadPng(bad, img), kNoErr) << len;
    }
    // A header claiming a huge picture is refused before anything is allocated.
    std::vector<uint8_t> huge = bytes;
    // The header checksum starts at 8 + 4 + 4 + 13 = 29. Comparing it with Crc32 first proves the
    // helper right, so the later refusal cannot come from a wrong checksum.
    uint32_t stored = (uint32_t(bytes[29]) << 24) | (uint32_t(bytes[30]) << 16) | (uint32_t(bytes[31]) << 8) | bytes[32];
    ASSERT_EQ(Crc32(&bytes[12], 17), stored);
    huge[16] = 0x00; huge[17] = 0x0f; huge[18] = 0xff; huge[19] = 0xff;   // width 1 048 575
    huge[20] = 0x00; huge[21] = 0x0f; huge[22] = 0xff; huge[23] = 0xff;
    uint32_t crc = Crc32(&huge[12], 17);   // chunk type and IHDR data
    for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    WriteAll(bad, huge.data(), huge.size());
    EXPECT_EQ(LoadPng(bad, img), kErrBadData);
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(bytes);
    // The first 8 bytes stay, so the signature still matches and the loader has to get through the
    // random chunks behind it.
    for (size_t i = 8; i < noise.size(); ++i) noise[i] = uint8_t(rng());
    WriteAll(bad, noise.data(), noise.size());
    EXPECT_NE(LoadPng(bad, img), kNoErr);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

} // namespace
