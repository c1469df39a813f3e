/*
 * Checks that CPersistentStore keeps byte blocks under a pair of names in one file, and that
 * trouble with that file costs no more than it must. Get answers kErrNothing for a block that is
 * absent and for a file it cannot use. Put moves an unusable file aside before it writes a new
 * one, and a failed Put leaves the earlier store as it was. The tests open second stores on the
 * same path, or change the file directly, to prove that results come from disk.
 */
#include "io_fixture.h"

#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CPersistentStore.h"

#include <sys/stat.h>

#include <cstdlib>

using StoreTest = IoFolder;

namespace {
// The pattern wraps at 256, and the seed keeps blocks apart: Bytes(3, 2) holds 2, 9 and 16.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}
}

TEST_F(StoreTest, BlocksReadBackAndReplace)
{
    CPersistentStore store(Path("state/deep/store.dat"));   // folders made on first write
    std::vector<uint8_t> out;
    EXPECT_EQ(store.Get("map room", "CStack", out), kErrNothing);

    auto map = Bytes(9040072, 1), in = Bytes(352, 2);
    ASSERT_EQ(store.Put("map room", "CStack", map.data(), map.size()), kNoErr);
    ASSERT_EQ(store.Put("in room", "CStack", in.data(), in.size()), kNoErr);
    // A null pointer is accepted with size 0. The block then exists and reads back as empty with
    // kNoErr, unlike a block never stored.
    ASSERT_EQ(store.Put("empty", "CStack", nullptr, 0), kNoErr);

    CPersistentStore again(Path("state/deep/store.dat"));
    ASSERT_EQ(again.Get("map room", "CStack", out), kNoErr);
    EXPECT_EQ(out, map);
    ASSERT_EQ(again.Get("empty", "CStack", out), kNoErr);
    EXPECT_TRUE(out.empty());
    // Both names must match: "in room" exists, but not with "other".
    EXPECT_EQ(again.Get("in room", "other", out), kErrNothing);

    auto newer = Bytes(100, 9);
    ASSERT_EQ(again.Put("in room", "CStack", newer.data(), newer.size()), kNoErr);
    // The first store object must see what the second wrote, so it may not answer from an older
    // copy of its own.
    ASSERT_EQ(store.Get("in room", "CStack", out), kNoErr);
    EXPECT_EQ(out, newer);
    ASSERT_EQ(store.Get("map room", "CStack", out), kNoErr);
    EXPECT_EQ(out.size(), map.size());

    EXPECT_EQ(store.Wipe(), kNoErr);
    EXPECT_EQ(store.Get("in room", "CStack", out), kErrNothing);
    // Wiping a store that is already gone is still a success.
    EXPECT_EQ(store.Wipe(), kNoErr);
}

TEST_F(StoreTest, RefusesOversizedBlocksAndNames)
{
    CPersistentStore store(Path("store.dat"));
    uint8_t b = 0;
    // A name of 64 characters is too long and is refused, not cut, since cut names could collide.
    EXPECT_EQ(store.Put(std::string(64, 'n'), "CStack", &b, 1), kErrBadData);
    // The size is refused before the bytes are looked at.
    EXPECT_EQ(store.Put("big", "CStack", &b, CPersistentStore::kMaxBlock + 1), kErrBadData);
    // A refused Put must not even create the file.
    EXPECT_EQ(CFile::Exists(Spec("store.dat")), kErrFileNotFound);
}

TEST_F(StoreTest, DamagedFileCountsAsEmptyAndIsMovedAsideOnce)
{
    auto good = Bytes(1000, 3);
    {
        CPersistentStore store(Path("store.dat"));
        ASSERT_EQ(store.Put("edit room", "CStack", good.data(), good.size()), kNoErr);
    }
    std::string image = Read("store.dat");

    struct Case { const char *what; std::string bytes; };
    std::string flipped = image;
    // One bit changes and the length stays the same, so only a check over the contents can notice
    // it.
    flipped[image.size() / 2] ^= 0x40;
    std::string foreign = image;
    foreign[0] = 'X';
    std::string newer = image;
    newer[7] = 9;   // a version we do not know
    for (const Case &c : {Case{"cut short", image.substr(0, image.size() - 10)}, Case{"one byte flipped", flipped},
                          Case{"foreign", foreign}, Case{"newer version", newer}, Case{"header only", image.substr(0, 12)},
                          Case{"empty", ""}, Case{"trailing bytes", image + "x"}}) {
        SCOPED_TRACE(c.what);
        // Overwrites the usable store that the previous case's Put left behind. The old store.bad
        // is removed as well, so the comparison below can only see this case's bytes.
        Write("store.dat", c.bytes);
        std::filesystem::remove(Path("store.bad"));
        CPersistentStore store(Path("store.dat"));
        std::vector<uint8_t> out;
        EXPECT_EQ(store.Get("edit room", "CStack", out), kErrNothing);
        uint8_t b = 1;
        // Get only reports nothing. By the end of this Put the damaged bytes are in store.bad,
        // unchanged, and a fresh store holds the new block alone.
        ASSERT_EQ(store.Put("in room", "CStack", &b, 1), kNoErr);
        EXPECT_EQ(Read("store.bad"), c.bytes);
        EXPECT_EQ(store.Get("in room", "CStack", out), kNoErr);
        EXPECT_EQ(store.Get("edit room", "CStack", out), kErrNothing);
    }
}

TEST_F(StoreTest, AFifoInTheStoresPlaceIsADamagedStoreNotAWait)
{
    // Nobody writes to this FIFO, so a plain blocking open for reading would never return.
    ASSERT_EQ(mkfifo(Path("store.dat").c_str(), 0600), 0);
    CPersistentStore store(Path("store.dat"));
    std::vector<uint8_t> out;
    EXPECT_EQ(store.Get("edit room", "CStack", out), kErrNothing);
    uint8_t b = 1;
    ASSERT_EQ(store.Put("in room", "CStack", &b, 1), kNoErr);
    // The FIFO itself was renamed, not read and copied.
    EXPECT_TRUE(std::filesystem::is_fifo(Path("store.bad")));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("store.dat")));
    EXPECT_EQ(store.Get("in room", "CStack", out), kNoErr);
}

TEST_F(StoreTest, FailedWriteKeepsOlderStore)
{
    auto good = Bytes(500, 4);
    CPersistentStore store(Path("store.dat"));
    ASSERT_EQ(store.Put("sort room", "CStack", good.data(), good.size()), kNoErr);

    CFile::SetFaultHook([](CFile::EOp op, const std::string &, size_t &) -> long {
        return op == CFile::EOp::kWrite ? long(kErrDiskFull) : 0L;
    });
    uint8_t b = 2;
    EXPECT_EQ(store.Put("in room", "CStack", &b, 1), kErrDiskFull);
    CFile::SetFaultHook(nullptr);

    std::vector<uint8_t> out;
    ASSERT_EQ(store.Get("sort room", "CStack", out), kNoErr);
    EXPECT_EQ(out, good);
    EXPECT_EQ(store.Get("in room", "CStack", out), kErrNothing);
    // A single entry means that neither a temporary nor a store.bad was left by the failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(StoreDefaultPath, FollowsXdgStateHome)
{
    const char *old = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The pointer is then used only
    // to tell an unset variable from an empty one, so that each is restored as it was.
    std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", "/x/state", 1);
    EXPECT_EQ(CPersistentStore::DefaultPath(), "/x/state/vornstudio/store.dat");
    if (old) setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
}
