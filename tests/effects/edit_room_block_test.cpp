// The transition favourites' stored form and the "edit room" block: byte layout, bounded values, and
// blocks that are damaged, cut short or of another version, which leave the defaults.
#include "effects/CTransFav.h"
#include "effects/EditRoomState.h"
#include "effects/FavouriteSounds.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sends the five transition favourites and the favourite sounds through a CStack and back. Savers
// push fixed-size records and loaders pop them from the end, so what was pushed last is read
// first. A test fills the tables with its own values, takes the bytes, resets the tables and feeds
// the bytes back; without that reset, a load that did nothing would still pass. The 64-character
// name exactly fills a stored name field.
const std::string kLongName(64, 'w');

class EditRoomBlock : public ::testing::Test {
protected:
    void SetUp() override { Defaults(); }
    // The tables outlive a test, so they are reset afterwards as well as before; otherwise later
    // tests would start from these values.
    void TearDown() override { Defaults(); }
    static void Defaults()
    {
        ResetTransitionFavourites();
        ResetFavouriteSounds();
        ForgetEditRoomState();
    }
    // Favourites of their own in both tables.
    static void Ours()
    {
        // A null entry stands for the 64-character name, so favourites 2 and 4 get it.
        const char *names[] = {"Ripple", "Cut", nullptr, "Dissolve", nullptr};
        const float speeds[] = {0.25f, 1.0f, 0.0f, 0.75f, 0.5f};
        for (long i = 0; i < 5; ++i) {
            TransitionFavourite(i).SetName(names[i] ? names[i] : kLongName.c_str());
            TransitionFavourite(i).speed = speeds[i];
        }
        CSoundFxData &sound = *FavouriteSound(3);
        sound.category = 2;
        sound.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
        sound.SetFile(CFileSp("/sounds/waves.wav"));
    }
    static std::vector<uint8_t> Image(const CStack &stack) { return {stack.Image(), stack.Image() + stack.Size()}; }
    static std::vector<uint8_t> Block()
    {
        CStack stack;
        EXPECT_EQ(PushEditRoomBlock(stack), 0);
        return Image(stack);
    }
    // Rebuilds a stack from raw bytes and returns the reader's code: 0 for a block taken, 2 for
    // one refused in these tests.
    static long Take(const std::vector<uint8_t> &bytes)
    {
        CStack stack;
        // The shortest cut is zero bytes long, and an empty vector's data pointer may be null, so
        // nothing is pushed then.
        if (!bytes.empty()) {
            EXPECT_EQ(stack.Push(bytes.data(), bytes.size()), 0);
        }
        return PopEditRoomBlock(stack);
    }
    static void ExpectDefaults(const std::string &why)
    {
        for (long i = 0; i < 5; ++i) {
            EXPECT_STREQ(TransitionFavourite(i).name, "Dissolve") << why << " " << i;
            EXPECT_EQ(TransitionFavourite(i).speed, 0.5f) << why << " " << i;
            EXPECT_EQ(FavouriteSound(i)->category, CSoundFxData::kCategoryNone) << why << " " << i;
        }
    }
};

TEST_F(EditRoomBlock, FavouritesAreDissolveAtHalfSpeedUntilABlockIsRead)
{
    ExpectDefaults("start");
    EXPECT_EQ(FavouriteSound(5), nullptr);
    EXPECT_EQ(FavouriteSound(-1), nullptr);
}

// Each record is a 64-byte name and a 4-byte speed, so five take 5 * 68 = 340 bytes and favourite
// 2 starts at byte 136.
TEST_F(EditRoomBlock, TransitionFavouritesAre340BytesWithBigEndianSpeeds)
{
    Ours();
    CStack stack;
    ASSERT_EQ(SaveTransitionFavourites(&stack), 0);
    ASSERT_EQ(stack.Size(), 340u);
    const uint8_t *b = stack.Image();
    // Favourite 0 first: its name buffer, then 0.25 as a big-endian single.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b)), "Ripple");
    EXPECT_EQ(std::vector<uint8_t>(b + 64, b + 68), (std::vector<uint8_t>{0x3E, 0x80, 0x00, 0x00}));
    // A name of 64 characters fills its buffer with no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b + 2 * 68), 64), kLongName);
    EXPECT_EQ(std::vector<uint8_t>(b + 2 * 68 + 64, b + 3 * 68), (std::vector<uint8_t>{0, 0, 0, 0}));

    ResetTransitionFavourites();
    ASSERT_EQ(LoadTransitionFavourites(&stack), 0);
    // The load must take exactly what the save pushed, or whatever lies beneath it on a shared
    // stack would be read out of step.
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_STREQ(TransitionFavourite(0).name, "Ripple");
    EXPECT_EQ(TransitionFavourite(0).speed, 0.25f);
    EXPECT_EQ(std::string(TransitionFavourite(2).name), kLongName);
    // In memory the name has room for a 65th byte, which holds the terminator that the stored form
    // lacks.
    EXPECT_EQ(TransitionFavourite(2).name[64], 0);
    EXPECT_EQ(TransitionFavourite(4).speed, 0.5f);
    // A name longer than 64 characters keeps 64.
    TransitionFavourite(1).SetName((kLongName + "xyz").c_str());
    EXPECT_EQ(std::string(TransitionFavourite(1).name), kLongName);
}

TEST_F(EditRoomBlock, StoredSpeedsAreBoundedAsTheyAreRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Values that are not finite become the default 0.5, while finite ones are clamped to 0 to 1:
    // 7 gives 1 and -1 gives 0.
    const struct { float stored, read; } cases[] = {{nan, 0.5f}, {inf, 0.5f}, {-inf, 0.5f}, {7.0f, 1.0f},
                                                    {-1.0f, 0.0f}, {0.3f, 0.3f}};
    for (const auto &c : cases) {
        CStack stack;
        for (int k = 0; k < 5; ++k) {
            char name[64] = "Cut";
            ASSERT_EQ(stack.Push(name, 64), 0);
            ASSERT_EQ(stack.PushFloat(c.stored), 0);
        }
        ASSERT_EQ(LoadTransitionFavourites(&stack), 0);
        for (long i = 0; i < 5; ++i) EXPECT_EQ(TransitionFavourite(i).speed, c.read) << c.stored;
    }
}

TEST_F(EditRoomBlock, RoundTripsByteForByte)
{
    Ours();
    const std::vector<uint8_t> first = Block();
    ASSERT_EQ(first.size(), kEditRoomBlockBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(first.data() + first.size() - 64)), "version 0.01");
    Defaults();
    ASSERT_EQ(Take(first), 0);
    EXPECT_STREQ(TransitionFavourite(0).name, "Ripple");
    EXPECT_EQ(std::string(TransitionFavourite(4).name), kLongName);
    EXPECT_EQ(FavouriteSound(3)->category, 2);
    EXPECT_EQ(std::string(FavouriteSound(3)->file.Text()), "/sounds/waves.wav");
    EXPECT_EQ(Block(), first);
}

// The block holds the favourites twice, then the sounds, then the version. The first copy lies
// deepest and comes off last, so its "Ripple" stands over the second copy's "Cut".
TEST_F(EditRoomBlock, TheCopyPushedFirstWinsWithItsSpeedsBounded)
{
    CStack stack;
    TransitionFavourite(1).SetName("Ripple");
    // The setters do not bound a speed, so NaN and 7 reach the stack as they are and are corrected
    // only on loading.
    TransitionFavourite(2).speed = std::numeric_limits<float>::quiet_NaN();
    TransitionFavourite(3).speed = 7.0f;
    ASSERT_EQ(SaveTransitionFavourites(&stack), 0);
    TransitionFavourite(1).SetName("Cut");
    ASSERT_EQ(SaveTransitionFavourites(&stack), 0);
    ASSERT_EQ(SaveFavouriteSounds(&stack), 0);
    char version[64] = "version 0.01";
    ASSERT_EQ(stack.Push(version, 64), 0);
    Defaults();
    ASSERT_EQ(PopEditRoomBlock(stack), 0);
    EXPECT_STREQ(TransitionFavourite(1).name, "Ripple");
    EXPECT_EQ(TransitionFavourite(2).speed, 0.5f);
    EXPECT_EQ(TransitionFavourite(3).speed, 1.0f);
}

TEST_F(EditRoomBlock, ABlockCutShortAnywhereOrOfAnotherVersionLeavesTheDefaults)
{
    Ours();
    const std::vector<uint8_t> whole = Block();
    Defaults();
    // Every prefix is tried, from nothing to one byte short. The cut removes the end, where the
    // version text sits.
    for (size_t n = 0; n < whole.size(); ++n) {
        ASSERT_EQ(Take(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n))), 2) << n;
        ASSERT_STREQ(TransitionFavourite(0).name, "Dissolve") << n;
    }
    std::vector<uint8_t> longer = whole;
    // The extra byte goes to the bottom of the stack, leaving the version text on top intact, so
    // only the total size is wrong.
    longer.insert(longer.begin(), 0);
    EXPECT_EQ(Take(longer), 2);
    // Another version, and a version text with no terminator.
    for (const char *text : {"version 0.02", "version 0.0", ""}) {
        std::vector<uint8_t> other = whole;
        // The field is cleared first; otherwise the shorter "version 0.0" would keep the old final
        // digit and still match.
        std::memset(other.data() + other.size() - 64, 0, 64);
        std::memcpy(other.data() + other.size() - 64, text, std::strlen(text));
        EXPECT_EQ(Take(other), 2) << text;
    }
    std::vector<uint8_t> unterminated = whole;
    // With all 64 bytes filled, the comparison has to stop at the field's end and not look for a
    // terminator.
    std::memset(unterminated.data() + unterminated.size() - 64, 'v', 64);
    EXPECT_EQ(Take(unterminated), 2);
    ExpectDefaults("refused blocks");
}

} // namespace
