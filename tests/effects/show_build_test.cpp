// The show builder's build: the order's merge sort, the transition shuffle, the CD track draw, and the
// build itself over pebbles of the running program, row by row.
#include "../engine/cd_disc_image.h"
#include "../shell/rooms_fixture.h"

#include "collect/BlankPage.h"
#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSysOps.h"
#include "collect/PebbleCreation.h"
#include "collect/PebbleGlobals.h"
#include "collect/PlayFromSequence.h"
#include "effects/CSSCWidget.h"
#include "effects/CTransFav.h"
#include "effects/CNanoSorter.h"
#include "effects/CTransShuffle.h"
#include "effects/ShowBuilder.h"
#include "engine/common/CCDController.h"
#include "engine/common/CRandSeed.h"
#include "engine/common/CSoundFxData.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImTransMgr.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CSoundMgr.h"
#include "kelvo/gfx/CPngFile.h"
#include "pixwell/CImLink.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/DocumentCommands.h"
#include "shell/RoomSeams.h"
#include "shell/kit/AppString.h"
#include "shell/kit/MainCanvasAccess.h"
#include "shell/kit/MenuServices.h"
#include "os/ProgramRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the show builder from its parts up to whole builds: the sort, the name shuffle and the CD
// draw stand alone first, then Build turns pebbles on real picture files into a show. Build hands
// six row values to the builder, while ApplyBuildRow puts one row's choice on the show already
// there, which lets a test look at a single row. Draws come from g_rands through g_next while a
// Rand object lives. A changed show brings up the save question, so the changed mark is set back
// to 0 where a play has set it and another Build follows.
std::vector<int> g_rands;
size_t g_next = 0;
// The test's rand: the values given, then 0.
int TestRand() { return g_next < g_rands.size() ? g_rands[g_next++] : 0; }

// Puts a fixed list of draws in force for one scope. The list and index are shared globals and the
// destructor clears the source outright, so two of these must not overlap: the first to go would
// end the other's draws.
struct Rand {
    explicit Rand(std::vector<int> values)
    {
        g_rands = std::move(values);
        g_next = 0;
        SetRandSource(TestRand);
    }
    ~Rand() { SetRandSource(nullptr); }
};

std::string FiveNamesPath() { return std::string(VORN_BUILD_DIR) + "/tests/builder_plugins/fivenames.so"; }

TEST(MergeSort, AnyAnswersKeepTheEntriesAndEnd)
{
    std::mt19937 random(7);
    for (size_t n : {0u, 1u, 2u, 3u, 7u, 64u, 65u, 200u}) {
        std::vector<int> items(n);
        std::iota(items.begin(), items.end(), 0);
        // The comparison below counts each call through the comma expression, then answers -1, 0
        // or 1 from random() % 3 - 1.
        size_t calls = 0;
        // Answers that contradict each other: a < b, b < c and c < a all at once.
        MergeSort(items.data(), items.size(), [&](int, int) { return ++calls, int(random() % 3) - 1; });
        // Sorting a copy brings back 0 to n - 1 only if no entry was lost or doubled, whatever
        // order the contradictory answers left.
        std::vector<int> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << n;
        // Bottom-up merging: at most n per level of the log2 n levels.
        size_t levels = 0;
        // For n = 65 the widths 1 to 64 make 7 levels, so at most 455 calls; n = 0 and n = 1 make
        // no level and allow no call.
        for (size_t w = 1; w < n; w *= 2) ++levels;
        EXPECT_LE(calls, n * levels) << n;
    }
    // Equal keys keep their order.
    std::vector<std::pair<int, int>> pairs = {{2, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {2, 5}};
    // The comparison looks at first alone; second holds the starting place, so it must rise within
    // each run of equal firsts.
    MergeSort(pairs.data(), pairs.size(), [](auto a, auto b) { return a.first < b.first ? -1 : (b.first < a.first ? 1 : 0); });
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 4}, {1, 1}, {1, 3}, {2, 0}, {2, 2}, {2, 5}}));
}

TEST(TransShuffle, EveryNameOnceACycleAndNothingWithoutNames)
{
    CImTransMgr names;
    ASSERT_EQ(names.LoadPlugIn("five names", FiveNamesPath().c_str()), 0);
    ASSERT_EQ(names.Count(), 5);
    {
        // Every draw 1: entry i goes with entry 1 mod (i - 1), so entry 2 with entry 0 and entries 3 and 4
        // with entry 1, never with itself.
        Rand ones({1, 1, 1, 1});
        CTransShuffle shuffle(&names);
        ASSERT_TRUE(shuffle.IsValid());
        std::vector<std::string> drawn;
        for (int i = 0; i < 5; ++i) drawn.push_back(shuffle.NextTransition());
        EXPECT_EQ(drawn, (std::vector<std::string>{"Delta", "Alpha", "Bravo", "Echo", "Cut"}));
    }
    Rand values({5, 9, 2, 7, 1, 3, 8, 4, 6, 0, 11, 13});
    CTransShuffle shuffle(&names);
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::set<std::string> seen;
        for (int i = 0; i < 5; ++i) {
            const char *name = shuffle.NextTransition();
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(seen.insert(name).second) << name << " twice in cycle " << cycle;
        }
        EXPECT_EQ(seen.size(), 5u);
        // The fifth name empties the cycle, and the refill waits for the next call.
        EXPECT_EQ(shuffle.Left(), 0u);
    }

    CImTransMgr none;
    CTransShuffle empty(&none);
    // With no names the answer is null rather than a failure, and a second call gives the same.
    EXPECT_EQ(empty.NextTransition(), nullptr);
    EXPECT_EQ(empty.NextTransition(), nullptr);
}

TEST(BuilderCDTrack, TheClockSeedsATrackWithinTheDisc)
{
    EXPECT_EQ(BuilderCDTrack(1234, 0), 1) << "no disc";
    EXPECT_EQ(BuilderCDTrack(1234, 1), 1);
    std::set<long> seen;
    // Steps of 7 ms from 0 to 1995 give 286 seeds, enough to ask for 10 of the 12 tracks.
    for (uint32_t ms = 0; ms < 2000; ms += 7) {
        long track = BuilderCDTrack(ms, 12);
        EXPECT_GE(track, 1);
        EXPECT_LE(track, 12);
        seen.insert(track);
        EXPECT_EQ(BuilderCDTrack(ms, 12), track) << "the same milliseconds, the same track";
    }
    EXPECT_GE(seen.size(), 10u) << "the clock spreads the tracks";
}

class ShowBuild : public RoomsFixture {};

TEST_F(ShowBuild, AnEndingPageIsAPageFileOfItsColourThatGoesWithTheProgram)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    ASSERT_NE(strip, nullptr);
    const long slots = strip->SlotCount();
    ASSERT_EQ(strip->InsertNewPage(0xFF000000u, 3), 0);
    ASSERT_EQ(strip->InsertNewPage(0xFFFFFFFFu, 0), 0);
    ASSERT_EQ(strip->SlotCount(), slots + 2);
    std::vector<std::string> files;
    for (long slot : {0L, 4L}) {
        CImLink *link = strip->SlideAt(slot)->ImageLink();
        ASSERT_NE(link, nullptr) << slot;
        EXPECT_TRUE(GetImLinkMgr()->OwnsLink(link));
        const std::string path = link->FileSpec().PosixPath();
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".shp");
        EXPECT_EQ(link->ImageSize().x, 640);
        EXPECT_EQ(link->ImageSize().y, 480);
        // The page's own picture, whole: one colour.
        CImage *picture = nullptr;
        ASSERT_EQ(link->LoadImageA(picture), 0);
        ASSERT_NE(picture, nullptr);
        // The mask drops the alpha byte, so only the colour is compared; two opposite corners
        // stand for the whole 640 x 480 picture.
        const uint32_t want = slot == 0 ? 0xFFFFFFu : 0x000000u;
        EXPECT_EQ(picture->At(0, 0) & 0xFFFFFFu, want) << slot;
        EXPECT_EQ(picture->At(639, 479) & 0xFFFFFFu, want) << slot;
        // LoadImageA hands the picture over, so the test deletes it.
        delete picture;
        files.push_back(path);
    }
    EXPECT_EQ(strip->SlideAt(3)->ImageLink(), nullptr) << "the black page went in at 3, and the white one moved it on";
    Finish();
    for (const std::string &f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

// The running program's pebble surface with pebbles on pictures of the test's own, and the build's rows.
class Builder : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        surface = PebbleSurfaceElement();
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(PebbleOps(), nullptr);
        pictures = state_ / "pictures";
        std::filesystem::create_directories(pictures);
        widget = RoomSeams::GetInRoomButtons()->builder;
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override
    {
        SetRandSource(nullptr);
        RoomsFixture::TearDown();
    }
    // A pebble on a 40 x 30 picture of that name, its file padded to at least `bytes`.
    CImElement *Pebble(const std::string &name, uint8_t state = 0, int32_t kind = kPebblePicture, uintmax_t bytes = 0)
    {
        const std::string path = (pictures / name).string();
        std::vector<uint32_t> px(40 * 30, 0xFF3080C0u);
        EXPECT_EQ(SavePng(path, px.data(), 40, 30, 40 * 4), 0);
        if (bytes > std::filesystem::file_size(path)) {
            // Bytes after the picture's end: the file grows, the picture stays readable.
            std::ofstream pad(path, std::ios::app | std::ios::binary);
            // Opening to append leaves the size as it was, so the difference is the exact number
            // of bytes missing.
            pad << std::string(bytes - std::filesystem::file_size(path), '\0');
        }
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0);
        return Made(link, state, kind);
    }
    // A show page pebble on a blank page file.
    CImElement *Page(uint8_t state = 0)
    {
        CImLink *link = nullptr;
        EXPECT_EQ(MakeBlankPage(0xFF204060u, link), 0);
        return Made(link, state, kPebblePage);
    }
    CImElement *Made(CImLink *link, uint8_t state, int32_t kind)
    {
        CImElement *p = nullptr;
        EXPECT_EQ(CreateImagePebble(p, surface, link, 0.05f, kind, 0), 0);
        if (p) p->SetState0(state, 0);
        return p;
    }
    static std::string NameOf(CImElement *p) { return GetPebbleInfo(p)->link->ImageName(); }
    // The image names of the show's used slides, slot by slot.
    static std::vector<std::string> Show()
    {
        std::vector<std::string> out;
        CNanoFilmstrip *strip = NanoFilmstrip();
        // Empty slots are skipped, so the list's length is the number of used slides and not the
        // slot count.
        for (long i = 0; i < strip->SlotCount(); ++i)
            if (CImLink *link = strip->SlideAt(i)->ImageLink()) out.push_back(link->ImageName());
        return out;
    }
    // Source, order, transitions, delay, sound, ending; no delay, so a play that runs ends by itself.
    long Build(long source, long order = 0, long transitions = 6, long delay = 1, long sound = 6, long ending = 0)
    {
        // The place in this array is the row number ApplyBuildRow takes: 2 for transitions, 3 for
        // delay, 4 for sound.
        const long rows[6] = {source, order, transitions, delay, sound, ending};
        return BuildShowFromRows(rows, widget);
    }
    static CNanoFilmstrip &Strip() { return *NanoFilmstrip(); }
    static CSeqElement *Slide(long i) { return NanoFilmstrip()->SlideAt(i); }

    CElement *surface = nullptr;
    CSSCWidget *widget = nullptr;
    std::filesystem::path pictures;
};

TEST_F(Builder, EachSourceGathersItsPebblesAndAPebbleThatAddsNothingIsPassedOver)
{
    CImElement *a = Pebble("a.png", 0);
    // 3 MB lies between the two size limits tried below, and the 6 MB of f lies above both.
    CImElement *b = Pebble("b.png", 1, kPebblePicture, 3u << 20);
    CImElement *c = Pebble("c.png", 0x20);
    CImElement *d = Page(2);
    CImElement *e = Pebble("e.png", 0);
    CImElement *f = Pebble("f.png", 0, kPebblePicture, 6u << 20);
    Pebble("g.ppt.png", 0, kPebbleOther);
    // Removed once its pebble exists, so the pebble outlives its file: sources 0 and 2 still
    // gather it by state, while the size sources 4 and 5 drop it.
    std::filesystem::remove(pictures / "e.png");
    const std::string A = NameOf(a), B = NameOf(b), C = NameOf(c), D = NameOf(d), E = NameOf(e), F = NameOf(f);
    struct Case { long source; std::vector<std::string> show; };
    const Case cases[] = {
        {0, {A, B, D, E, F}},  // not 0x20; the kind-6 pebble is gathered and adds nothing
        {1, {B, D}},
        {2, {A, E, F}},
        {3, {D}},
        {4, {A, C, D}},        // under 2 MB whatever the state; the gone file left out
        {5, {A, B, C, D}},     // under 5 MB
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Build(c.source), 0) << c.source;
        EXPECT_EQ(Show(), c.show) << c.source;
        EXPECT_EQ(Strip().changed, 0) << c.source;
        EXPECT_EQ(widget->builtFlag, 1) << c.source;
        EXPECT_EQ(Strip().settingsKnown, 1) << c.source;
    }
    // The return is 1, and the show compared next is the one source 5 left.
    EXPECT_EQ(Build(6), 1);
    EXPECT_EQ(Show(), (std::vector<std::string>{A, B, C, D})) << "an unknown source changes nothing";
}

TEST_F(Builder, NothingGatheredOrACancelledSaveLeavesTheShow)
{
    Pebble("a.png", 1);
    Pebble("b.png", 1);
    ASSERT_EQ(Build(0), 0);
    const std::vector<std::string> built = Show();
    ASSERT_EQ(built.size(), 2u);
    // Cleared by hand so that a 1 left by the first build cannot pass for one from the next.
    widget->builtFlag = 0;
    // Every pebble selected: the unselected ones are none. The tablet is answered once it is up.
    const std::string answer = (state_ / "answer.vs").string();
    // The answer is loaded before Build because the tablet holds Build until a key comes; the 50
    // ms wait gives it time to appear.
    std::ofstream(answer) << "wait 50\nkey Enter\n";
    std::string problem;
    ASSERT_EQ(Off().LoadScript(answer, problem), 0) << problem;
    // Both pebbles are in state 1, so source 2 gathers none, yet the return is 0: giving up is not
    // an error.
    ASSERT_EQ(Build(2), 0);
    EXPECT_EQ(Count("ask", AppStringCopy(89)), 1);
    EXPECT_EQ(Show(), built);
    EXPECT_EQ(widget->builtFlag, 0);

    // A changed show whose save question is cancelled.
    Strip().changed = 1;
    DocumentCommands::CServices services = DocumentCommands::Services();
    DocumentCommands::CServices cancelling = services;
    cancelling.askTabletChoice = [](const char *, const char *, const char *, const char *) { return 24L; };
    DocumentCommands::SetServices(cancelling);
    // Order 3 would turn the show round to b, a, so an unchanged list shows that the cancel came
    // before the slides were written.
    EXPECT_EQ(Build(0, 3), 0);
    DocumentCommands::SetServices(services);
    EXPECT_EQ(Show(), built);
    EXPECT_EQ(Strip().changed, 1);
    EXPECT_EQ(widget->builtFlag, 0);
}

TEST_F(Builder, OrdersByNameIgnoringCaseAndByWhenTheFilesWereWritten)
{
    Pebble("b.png");
    Pebble("C.png");
    Pebble("a.png");
    Pebble("z.png");
    namespace fs = std::filesystem;
    using namespace std::chrono;
    // The file clock and the system clock need not count from the same moment, so the distance
    // between their present times is added to the Unix seconds.
    auto at = [](int64_t unixSeconds) {
        return fs::file_time_type(fs::file_time_type::clock::now().time_since_epoch() -
                                  duration_cast<fs::file_time_type::duration>(system_clock::now().time_since_epoch()) +
                                  duration_cast<fs::file_time_type::duration>(seconds(unixSeconds)));
    };
    fs::last_write_time(pictures / "b.png", at(2524608000));   // 2050: past the 32-bit keys' wrap
    fs::last_write_time(pictures / "C.png", at(0));            // 1970
    fs::last_write_time(pictures / "a.png", at(978307200));    // 2001
    fs::remove(pictures / "z.png");                            // gone: time 0, before 1970
    struct Case { long order; std::vector<std::string> show; };
    // Ignoring case puts C after b, where plain bytes would put it before a. The 2050 file has to
    // come out newest in orders 4 and 5, and z, without a file, oldest; 0 and 6 keep the order of
    // gathering.
    const Case cases[] = {
        {0, {"b.png", "C.png", "a.png", "z.png"}},
        {2, {"a.png", "b.png", "C.png", "z.png"}},
        {3, {"z.png", "C.png", "b.png", "a.png"}},
        {4, {"b.png", "a.png", "C.png", "z.png"}},
        {5, {"z.png", "C.png", "a.png", "b.png"}},
        {6, {"b.png", "C.png", "a.png", "z.png"}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Build(0, c.order), 0) << c.order;
        EXPECT_EQ(Show(), c.show) << c.order;
    }

    // At random: the program's shared generator answers every comparison; the pebbles all stay.
    for (int i = 0; i < 28; ++i) Pebble("r" + std::to_string(i) + ".png");
    ASSERT_EQ(Build(0, 0), 0);
    std::vector<std::string> asGathered = Show();
    const uint32_t before = GlobalRandSeed().State();
    ASSERT_EQ(Build(0, 1), 0);
    std::vector<std::string> shuffled = Show();
    EXPECT_NE(GlobalRandSeed().State(), before);
    EXPECT_NE(shuffled, asGathered);
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(asGathered.begin(), asGathered.end());
    EXPECT_EQ(shuffled, asGathered);
}

TEST_F(Builder, TransitionRowsWriteEverySlideRecord)
{
    Pebble("a.png");
    Pebble("b.png");
    Pebble("c.png");
    ASSERT_EQ(Build(0), 0);
    const long slots = Strip().SlotCount();
    // The names(10) call below reads slots 0 to 9, so ten records have to exist.
    ASSERT_GT(slots, 9);
    for (long i = 0; i < 5; ++i) {
        TransitionFavourite(i).SetName(("Favourite " + std::to_string(i)).c_str());
        // Each favourite has its own speed, so a slide's speed tells which one it got.
        TransitionFavourite(i).speed = 0.1f * float(i);
    }
    auto names = [&](long n) {
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i) out.push_back(Slide(i)->transitionName);
        return out;
    };
    {
        // The list covers the three used slides; later slots draw 0 past its end and so get
        // favourite 0, down to the last slot.
        Rand draws({3, 0, 4});
        ApplyBuildRow(Strip(), 2, 0, 3);
        EXPECT_EQ(names(3), (std::vector<std::string>{"Favourite 3", "Favourite 0", "Favourite 4"}));
        EXPECT_FLOAT_EQ(Slide(0)->transitionSpeed, 0.3f);
        EXPECT_FLOAT_EQ(Slide(1)->transitionSpeed, 0.0f);
        EXPECT_EQ(std::string(Slide(slots - 1)->transitionName), "Favourite 0") << "empty slots too";
    }
    // A speed no favourite has, so a row that touches speeds would show.
    for (long i = 0; i < slots; ++i) Slide(i)->transitionSpeed = 0.25f;
    {
        Rand draws({0, 1, 2, 3, 4});
        ApplyBuildRow(Strip(), 2, 2, 3);
        EXPECT_EQ(names(5), (std::vector<std::string>{"Page Curl", "WormHole", "Bubbles", "Ripple", "Lightburst"}));
        EXPECT_FLOAT_EQ(Slide(0)->transitionSpeed, 0.25f);
    }
    for (auto [value, name] : {std::pair{3L, "Dissolve"}, {4L, "Page Curl"}, {5L, "Cut"}}) {
        ApplyBuildRow(Strip(), 2, value, 3);
        for (long i = 0; i < slots; ++i) EXPECT_EQ(std::string(Slide(i)->transitionName), name) << value << " " << i;
    }
    // Choice 6 leaves the names from the round before, which was Cut.
    ApplyBuildRow(Strip(), 2, 6, 3);
    EXPECT_EQ(std::string(Slide(0)->transitionName), "Cut");

    // The shuffle: five names, each once; a "Cut" is drawn again once, so only a refill that ends on "Cut"
    // right after one writes it. The first shuffle (draws 1, 1, 1) gives Delta Alpha Bravo Echo Cut, the
    // second (5, 1, 3) Cut Alpha Bravo Delta Echo.
    CImTransMgr five;
    ASSERT_EQ(five.LoadPlugIn("five names", FiveNamesPath().c_str()), 0);
    CImTransMgr *program = GetImTransMgr();
    // The manager is a local of this test, so the program's own one has to be back before it goes;
    // an ASSERT between the two settings could return early and skip that.
    SetImTransMgr(&five);
    {
        // Slides 0 to 3 take Delta to Echo. Slide 4 draws Cut, and its second try refills to the
        // second shuffle, whose first name is Cut again, so that one stays. Slides 5 to 8 take the
        // rest, and the third set of 1, 1, 1 gives slide 9 Delta.
        Rand draws({1, 1, 1, 5, 1, 3, 1, 1, 1});
        ApplyBuildRow(Strip(), 2, 1, 3);
    }
    EXPECT_EQ(names(10), (std::vector<std::string>{"Delta", "Alpha", "Bravo", "Echo", "Cut", "Alpha", "Bravo",
                                                   "Delta", "Echo", "Delta"}));
    EXPECT_FLOAT_EQ(Slide(0)->transitionSpeed, 0.25f);
    CImTransMgr none;
    SetImTransMgr(&none);
    ApplyBuildRow(Strip(), 2, 1, 3);
    EXPECT_EQ(std::string(Slide(0)->transitionName), "Delta") << "without names the slides keep theirs";
    SetImTransMgr(program);
}

TEST_F(Builder, DelayRowsSetEverySlideAndTheShow)
{
    Pebble("a.png");
    Pebble("b.png");
    ASSERT_EQ(Build(0), 0);
    // Starts each case from 3.5 seconds with clicks on, so a choice that leaves a value alone is
    // seen.
    auto reset = [&] {
        Strip().clickToAdvance = 1;
        Strip().delay = 3.5f;
        for (long i = 0; i < Strip().SlotCount(); ++i) Slide(i)->displayDelay = 3.5f;
    };
    struct Case { long value; uint8_t click; float seconds; };
    // Choice 0 turns clicks on and keeps the seconds, 1 to 4 set fixed seconds and turn clicks
    // off, 5 makes 7 seconds of a drawn 6, and 6 touches neither.
    const Case cases[] = {{0, 1, 3.5f}, {1, 0, 0.0f}, {2, 0, 2.0f}, {3, 0, 5.0f}, {4, 0, 10.0f}, {5, 0, 7.0f}, {6, 1, 3.5f}};
    for (const Case &c : cases) {
        reset();
        // Otherwise the 1 expected for choice 0 would already be there.
        if (c.value == 0) Strip().clickToAdvance = 0;
        Rand draws({6});
        ApplyBuildRow(Strip(), 3, c.value, 2);
        EXPECT_EQ(Strip().clickToAdvance, c.click) << c.value;
        EXPECT_FLOAT_EQ(Strip().delay, c.seconds) << c.value;
        for (long i = 0; i < Strip().SlotCount(); ++i) ASSERT_FLOAT_EQ(Slide(i)->displayDelay, c.seconds) << c.value;
    }
}

TEST_F(Builder, SoundRowsWriteTheFirstSlideOrEverySlide)
{
    ASSERT_EQ(MenuCalls::NewShow(1), 0);
    ASSERT_EQ(Strip().CountUsedSlides(), 0);   // slot 0 holds an empty slide
    // Each slide starts with a wave file sound, so a slide the row passes over would still show
    // category 1.
    CSoundFxData wave(1);
    wave.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
    const uint32_t base = CSoundFxData::kCurrentFormat, cd = base | 0x04 | 0x02 | 0x40;
    for (long i = 0; i < Strip().SlotCount(); ++i) Slide(i)->SetSoundFx(wave);

    // Choice 0 reaches each slot, but only slide 0 gets the extra flag 0x10.
    ApplyBuildRow(Strip(), 4, 0, 0);
    EXPECT_EQ(Slide(0)->sound.category, 5);
    EXPECT_EQ(Slide(0)->sound.flags, base | 0x10);
    for (long i = 1; i < Strip().SlotCount(); ++i) {
        ASSERT_EQ(Slide(i)->sound.category, 5) << i;
        ASSERT_EQ(Slide(i)->sound.flags, base) << i;
    }

    // The CD choices without a disc: track 1.
    CCDController *controller = GetSoundMgr()->CD();
    ASSERT_NE(controller, nullptr);
    for (long value : {1L, 2L, 3L}) {
        // Back to the default sound, so that each choice has to write the track itself.
        Slide(0)->SetSoundFx(CSoundFxData());
        ApplyBuildRow(Strip(), 4, value, 0);
        EXPECT_EQ(Slide(0)->sound.category, 7) << value;
        EXPECT_EQ(Slide(0)->sound.flags, cd) << value;
        EXPECT_EQ(Slide(0)->sound.cdTrack, 1) << value;
        EXPECT_EQ(Slide(0)->sound.cdLevel, 127) << value;
        EXPECT_EQ(Slide(1)->sound.category, 5) << value;
    }
    // With a disc of five audio tracks: a drawn track within it, and the one playing.
    CCdAudio::SetManualOutputForTests(true);
    cdtest::Kind a = cdtest::Kind::Audio;
    // The variable counts for the whole process, so it is cleared again once the disc checks are
    // done.
    setenv("VORN_CD_DEVICE", cdtest::WriteDisc(state_ / "disc", {a, a, a, a, a}, 4).c_str(), 1);
    controller->Close();
    std::set<long> tracks;
    for (int i = 0; i < 20; ++i) {
        // The draw comes from the clock, so time has to pass between two rounds; without it the
        // same track would come each time.
        Beat(37);
        ApplyBuildRow(Strip(), 4, 2, 0);
        tracks.insert(Slide(0)->sound.cdTrack);
    }
    EXPECT_GE(*tracks.begin(), 1);
    EXPECT_LE(*tracks.rbegin(), 5);
    EXPECT_GT(tracks.size(), 1u) << "the clock draws the track";
    // Track 3 has to be playing before choice 3 is applied, which takes the current track and not
    // a drawn one.
    ASSERT_EQ(controller->PlayTrack(3), 0);
    ApplyBuildRow(Strip(), 4, 3, 0);
    EXPECT_EQ(Slide(0)->sound.cdTrack, 3);
    controller->Stop();
    controller->Close();
    unsetenv("VORN_CD_DEVICE");
    CCdAudio::SetManualOutputForTests(false);

    // Wave files: folder 1 holds three, the others none.
    CSoundMgr *sounds = GetSoundMgr();
    const std::filesystem::path folders = state_ / "sounds";
    for (size_t k = 0; k < 6; ++k) {
        std::filesystem::create_directories(folders / std::to_string(k));
        // The index here is the number the sound rows draw; only folder 1 gets files, so the other
        // draws find an empty folder.
        sounds->Folders().SetAtGrow(k, CFileSp((folders / std::to_string(k)).string()));
    }
    for (const char *n : {"a.wav", "b.wav", "c.wav"}) std::ofstream(folders / "1" / n) << "RIFF";
    {
        Rand draws({2});
        ApplyBuildRow(Strip(), 4, 4, 0);
    }
    EXPECT_EQ(Slide(0)->sound.category, 1);
    EXPECT_EQ(Slide(0)->sound.flags, base | 0x01 | 0x08 | 0x40);
    EXPECT_EQ(Slide(0)->sound.file.PosixPath(), (folders / "1" / "c.wav").string());
    {
        // Per slide: category 1 (file 0), category 3 (no files: kept), category 1 (file 2), then 0s.
        Rand draws({1, 0, 3, 1, 2});
        for (long i = 0; i < Strip().SlotCount(); ++i) Slide(i)->SetSoundFx(CSoundFxData());
        ApplyBuildRow(Strip(), 4, 5, 0);
    }
    EXPECT_EQ(Slide(0)->sound.file.PosixPath(), (folders / "1" / "a.wav").string());
    EXPECT_EQ(Slide(0)->sound.flags, base | 0x08 | 0x40);
    EXPECT_EQ(Slide(1)->sound.category, 5);
    EXPECT_EQ(Slide(2)->sound.file.PosixPath(), (folders / "1" / "c.wav").string());
    EXPECT_EQ(Slide(2)->sound.category, 1);
    EXPECT_EQ(Slide(3)->sound.category, 5);
    // An empty folder 1: the first slide keeps its sound.
    for (const char *n : {"a.wav", "b.wav", "c.wav"}) std::filesystem::remove(folders / "1" / n);
    ApplyBuildRow(Strip(), 4, 4, 0);
    EXPECT_EQ(Slide(0)->sound.file.PosixPath(), (folders / "1" / "a.wav").string());

    // A table without a slot 0 record gets nothing.
    CSlideTable empty(nullptr, 0, 8, 1.0f), undo(nullptr, 0, 8, 1.0f);
    // Declared after its tables, so it is destroyed before the memory it points to.
    CNanoFilmstrip bare(nullptr, &empty, &undo);
    for (long value = 0; value <= 5; ++value) ApplyBuildRow(bare, 4, value, 0);
    EXPECT_EQ(empty.Count(), 0u);
}

TEST_F(Builder, EndingsInsertAPageOrGoToARoomOnlyAfterThePlay)
{
    Pebble("a.png");
    Pebble("b.png");
    Pebble("c.png");
    ASSERT_EQ(Build(0, 0, 6, 1, 6, 1), 0);
    ASSERT_EQ(Show().size(), 4u);
    CImLink *page = Slide(3)->ImageLink();
    ASSERT_NE(page, nullptr);
    CImage *picture = nullptr;
    ASSERT_EQ(page->LoadImageA(picture), 0);
    EXPECT_EQ(picture->At(320, 240) & 0xFFFFFFu, 0u);
    delete picture;
    EXPECT_EQ(Strip().loop, 0);
    EXPECT_EQ(Strip().changed, 0);
    struct Case { long ending; uint8_t loop; long room; size_t used; };
    const Case cases[] = {{0, 0, -1, 3}, {2, 0, -1, 4}, {3, 1, -1, 3}, {4, 0, 1, 3}, {5, 0, 2, 3}, {6, 1, -1, 3}};
    for (const Case &c : cases) {
        // Set to 1 each time, so that endings 0, 2, 4 and 5 are seen to clear looping and 6 to
        // leave it.
        Strip().loop = 1;
        ASSERT_EQ(Build(0, 0, 6, 1, 6, c.ending), 0);
        EXPECT_EQ(Strip().loop, c.loop) << c.ending;
        EXPECT_EQ(BuiltShowRoomAfterPlay(), c.room) << c.ending;
        EXPECT_EQ(Show().size(), c.used) << c.ending;
    }
    // A looping show would not end by itself.
    Strip().loop = 0;
    // The plays those builds posted, each of a show that is gone by now: the last build's show plays.
    EXPECT_EQ(Strip().changed, 0);
    Beat();
    Beat(100);
    // The play hides the in room, which leaves it: from now on the built show counts as changed.
    EXPECT_EQ(Strip().changed, 1);
    EXPECT_EQ(widget->builtFlag, 0);
    Strip().changed = 0;

    // Ending 4: the seq room is asked for once the show has played, not before.
    static int plays = 0;
    // The functions handed to the services capture nothing, so their counters are static; statics
    // outlive a run of the test and are cleared by hand.
    static std::vector<std::pair<long, int>> requests;
    plays = 0;
    requests.clear();
    const CMenuServices menus = MenuServices();
    CMenuServices watching = menus;
    // Keeps the number of plays seen at the moment of the request, then passes it on to the
    // program's RequestRoom.
    watching.requestRoom = [](long room) { requests.push_back({room, plays}); return RequestRoom(room); };
    SetMenuServices(watching);
    CPlayShowServices play;
    play.mainCanvas = [] { ++plays; return KitMainCanvas(); };
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);
    ASSERT_EQ(Build(0, 0, 6, 1, 6, 4), 0);
    // Build only posts the play; it does not run before the next Beat.
    EXPECT_EQ(plays, 0);
    EXPECT_TRUE(requests.empty());
    Beat();
    Beat(100);
    EXPECT_GE(plays, 1);
    ASSERT_EQ(requests.size(), 1u);
    // The stored count equals the final one, so the room was asked for after the last play.
    EXPECT_EQ(requests[0], (std::pair<long, int>{1, plays}));
    EXPECT_EQ(CurrentRoom(), kSeqRoom);

    // A built show without a used slide plays nothing and asks for no room.
    GoTo(kInRoom);
    Strip().changed = 0;
    // The loop runs over a copy of the child list, and clears the states so that source 1 finds
    // the new pebble alone, whose kind adds no slide.
    for (CElement *e : std::vector<CElement *>(surface->Children())) e->SetState0(0, 0);
    Pebble("x.ppt.png", 1, kPebbleOther);
    plays = 0;
    requests.clear();
    ASSERT_EQ(Build(1, 0, 6, 1, 6, 4), 0);
    EXPECT_EQ(Strip().CountUsedSlides(), 0);
    Beat();
    Beat(100);
    EXPECT_EQ(plays, 0);
    EXPECT_TRUE(requests.empty());
    // The services are global, so the program's own go back in for whatever runs next in this
    // process; the play services are built anew, as no copy was kept.
    SetMenuServices(menus);
    CPlayShowServices defaults;
    defaults.mainCanvas = KitMainCanvas;
    defaults.currentRoom = CurrentRoom;
    SetPlayShowServices(defaults);
}

} // namespace
