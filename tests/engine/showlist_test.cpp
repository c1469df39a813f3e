// The show page list: slots to pages, the missing-file prompt, and the formats of its texts.
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CImPage.h"
#include "engine/studio/CMoviePage.h"
#include "engine/studio/CSeqElement.h"
#include "engine/studio/CShow.h"
#include "engine/common/EngineMessages.h"
#include "engine/studio/FillFormat.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CPngFile.h"
#include "movies_avi.h"
#include "pixwell/CImLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Prompt {
    std::string text, act, dontAct, cancel;
};
// The services are set up with functions that carry no state, so prompts, answers and the string
// switch are globals. SetUp resets them.
std::vector<Prompt> g_prompts;
std::vector<long> g_answers;
bool g_stringsPresent = true;

// Takes the prepared answers from the front, one per prompt. Once they run out it returns 26, the
// answer that goes on. The texts must not be null, as each becomes a std::string.
long RecordChoice(const char *text, const char *act, const char *dontAct, const char *cancel)
{
    g_prompts.push_back({text, act, dontAct, cancel});
    if (g_answers.empty()) return 26;
    long a = g_answers.front();
    g_answers.erase(g_answers.begin());
    return a;
}

// Serves the messages by number without a string file, so the tests know the exact wording; an
// unlisted number gives an empty text.
std::string Texts(long n, const char *)
{
    switch (n) {
    case CShow::kStrGoOn: return "Go on";
    case CShow::kStrDontAsk: return "Play";
    case CShow::kStrGiveUp: return "Cancel";
    case CShow::kStrPictureBefore: return "The picture of slide";
    case CShow::kStrPictureAfter: return "is missing.";
    case CShow::kStrSoundMissing: return "The sound %s of slide %d is missing.";
    case CShow::kStrCdTrackMissing: return "Track %d of slide %d is not on the disc.";
    default: return "";
    }
}

// Each test describes its slides with Slots, builds a CShow from the table and looks at its pages.
// The fixture owns the slides; the shows are locals of the test bodies and end before TearDown
// deletes the slides.
class ShowList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Terminating first gives the offscreen backend a fresh start, and the image links come up
        // only after it.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        dir_ = fs::temp_directory_path() / ("vorn_showlist_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(InitImageLinks(), kNoErr);
        EngineMessages::SetTextProc(Texts);
        CShowServices services;
        services.askChoice = RecordChoice;
        // Read at the moment of the call, so a test can still switch the strings off after SetUp.
        services.stringsPresent = [] { return g_stringsPresent; };
        SetShowServices(services);
        g_prompts.clear();
        g_answers.clear();
        g_stringsPresent = true;
        slides = std::make_unique<CDynTable<CSeqElement *>>(CMemPool::Objects(), 8, 8);
    }
    void TearDown() override
    {
        // The table holds plain pointers, so the slides are deleted one by one, while the image
        // links they refer to are still up.
        for (size_t i = 0; i < slides->Count(); ++i) delete (*slides)[i];
        SetShowServices(CShowServices());
        EngineMessages::SetTextProc(nullptr);
        TermImageLinks();
        fs::remove_all(dir_);
        KelvoSysTerminate_(0);
    }
    // Appends a slot: 'p' a picture, 'm' a picture whose file has gone, '-' an empty slot, 'a' a movie.
    void Slots(const std::string &kinds)
    {
        for (char k : kinds) {
            auto *slide = new CSeqElement();
            slide->displayDelay = 3.0f;
            // The count before the append is the new slot's index, which gives each file a name of
            // its own.
            if (k != '-') slide->link = Link(k, slides->Count());
            slides->Append(slide);
        }
    }
    // Writes a small real file and acquires a link to it, so the slides hold links that were once
    // good.
    CImLink *Link(char kind, size_t n)
    {
        std::string path;
        if (kind == 'a') {
            path = (dir_ / ("clip" + std::to_string(n) + ".avi")).string();
            EXPECT_TRUE(movies::WriteAvi(path, AV_CODEC_ID_RAWVIDEO));
        } else {
            std::vector<uint32_t> pixels(16 * 16, 0xFF808080u);
            path = (dir_ / ("p" + std::to_string(n) + ".png")).string();
            EXPECT_EQ(SavePng(path, pixels.data(), 16, 16, 16 * 4), kNoErr);
        }
        CImLink *link = nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), kNoErr);
        // The file is removed after the link is made, so the link exists but its picture is
        // missing.
        if (kind == 'm') fs::remove(path);
        return link;
    }
    CSeqElement &Slide(size_t i) { return *(*slides)[i]; }
    std::vector<long> SlotsOf(const CShow &show)
    {
        std::vector<long> out;
        for (long i = 0; i < show.PageCount(); ++i) out.push_back(show.SlotOf(i));
        return out;
    }

    fs::path dir_;
    std::unique_ptr<CDynTable<CSeqElement *>> slides;
};

TEST_F(ShowList, EverySlotWithAPictureBecomesAPageAndKeepsItsSlot)
{
    Slots("p-pp");
    CShow show(slides.get(), "Dissolve", 640, 480);
    ASSERT_TRUE(show.IsValid());
    // The last slot of the table is played too.
    EXPECT_EQ(SlotsOf(show), (std::vector<long>{0, 2, 3}));
    // An empty slot starts at the next page, so slot 1 gives page 1, which is slot 2. Slot 4 lies
    // past the end and gives page 0.
    const struct { long slot, page; } starts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 0}};
    for (const auto &s : starts) EXPECT_EQ(show.StartPageFor(s.slot), s.page) << "slot " << s.slot;
    EXPECT_TRUE(g_prompts.empty());
}

// Delay and speed words read from a damaged slide record reach playback only where they cannot hang
// it; the words themselves stay as read, so a save writes them back unchanged.
TEST_F(ShowList, StoredDelaysAndSpeedsPlayOnlyAsUsableValues)
{
    // A delay that is negative or not finite plays as 0. A speed that is not finite becomes 0.5,
    // and a finite one is held between 0 and 1, so 2 becomes 1 and 0.25 stays.
    struct Case { uint32_t delayWord; float delay; uint32_t speedWord; float speed; } cases[] = {
        {0x7FC00000u, 0.0f, 0x7FC00000u, 0.5f},   // not a number
        {0x7F800000u, 0.0f, 0xFF800000u, 0.5f},   // infinite
        {0xBF800000u, 0.0f, 0xF149F2CAu, 0.0f},   // -1 s; speed -1e30
        {0x40A00000u, 5.0f, 0x40000000u, 1.0f},   // 5 s; speed 2
        {0x00000000u, 0.0f, 0x3E800000u, 0.25f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) Slots("p");
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Copied as raw words so that the exact bit pattern lands in the slide.
        std::memcpy(&Slide(i).displayDelay, &cases[i].delayWord, 4);
        std::memcpy(&Slide(i).transitionSpeed, &cases[i].speedWord, 4);
    }
    CShow show(slides.get(), "Dissolve", 640, 480);
    ASSERT_TRUE(show.IsValid());
    ASSERT_EQ(show.PageCount(), long(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(show.PageAt(long(i))->displayTime, cases[i].delay) << i;
        EXPECT_EQ(show.PageAt(long(i))->transitionSpeed, cases[i].speed) << i;
        uint32_t kept = 0;
        // Compared as a word because a value that is not a number is unequal even to itself.
        std::memcpy(&kept, &Slide(i).displayDelay, 4);
        EXPECT_EQ(kept, cases[i].delayWord) << "the stored word stays, " << i;
    }
}

TEST_F(ShowList, ASequenceWithoutPicturesGivesAValidEmptyShow)
{
    Slots("---");
    CShow show(slides.get(), "Dissolve", 640, 480);
    EXPECT_TRUE(show.IsValid());
    EXPECT_EQ(show.PageCount(), 0);
    // The answer is 0 although there is no page 0, so a caller has to check PageCount first.
    EXPECT_EQ(show.StartPageFor(2), 0);
}

// Slots 1 and 2 have lost their files. The answer 26 leaves a picture out and goes on to the next
// check, 0 leaves out all missing ones without asking again, and 24 makes the show invalid with no
// pages.
TEST_F(ShowList, MissingPicturesAskSlideBySlide)
{
    struct Case {
        const char *what;
        std::vector<long> answers;
        size_t prompts;
        bool valid;
        std::vector<long> slots;
    } cases[] = {
        {"go on asks again and leaves the pictures out", {26, 26}, 2, true, {0, 3}},
        {"stop asking plays at once", {0}, 1, true, {0, 3}},
        {"give up plays nothing", {24}, 1, false, {}},
        {"any other answer goes on", {1, 26}, 2, true, {0, 3}},
    };
    Slots("pmmp");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_prompts.clear();
        g_answers = c.answers;
        CShow show(slides.get(), "Dissolve", 640, 480);
        EXPECT_EQ(g_prompts.size(), c.prompts);
        EXPECT_EQ(show.IsValid(), c.valid);
        EXPECT_EQ(SlotsOf(show), c.slots);
    }
    ASSERT_FALSE(g_prompts.empty());
    // The prompts were cleared for each case, so this is the first one of the last case. Slides
    // are counted from 1 in the text, so slot 1 is "slide 2", and the number is set between two
    // separate strings.
    EXPECT_EQ(g_prompts[0].text, "The picture of slide 2 is missing.");
    EXPECT_EQ(g_prompts[0].act, "Go on");
    EXPECT_EQ(g_prompts[0].dontAct, "Play");
    EXPECT_EQ(g_prompts[0].cancel, "Cancel");
}

// The checks stop at slot 1, so the missing picture in slot 2 raises no prompt. It is still left
// out when the pages are built, and slot 3 is still reached.
TEST_F(ShowList, AnEmptySlotEndsTheChecksButNotThePages)
{
    Slots("p-mp");
    CShow show(slides.get(), "Dissolve", 640, 480);
    EXPECT_TRUE(g_prompts.empty());
    ASSERT_TRUE(show.IsValid());
    EXPECT_EQ(SlotsOf(show), (std::vector<long>{0, 3}));
}

TEST_F(ShowList, AMissingSoundStillGivesAPageWithItsSound)
{
    Slots("pp");
    // Both flags are set so that the sound counts as a wave file; the file itself is never
    // written. With no answer prepared, the prompt gets 26 and the slide keeps its page.
    Slide(1).sound.flags |= CSoundFxData::kSoundSet | CSoundFxData::kWaveFile;
    Slide(1).sound.file = CFileSp((dir_ / "boom.wav").string());
    CShow show(slides.get(), "Dissolve", 640, 480);
    ASSERT_EQ(g_prompts.size(), 1u);
    EXPECT_EQ(g_prompts[0].text, "The sound boom.wav of slide 2 is missing.");
    ASSERT_TRUE(show.IsValid());
    ASSERT_EQ(show.PageCount(), 2);
    // Without a sound manager pages keep no sound; the record stays the slide's.
    EXPECT_EQ(Slide(1).sound.file.LeafName(), "boom.wav");
}

// When the prompt cannot be worded, the whole show is given up, even though slot 0 has a good
// picture.
TEST_F(ShowList, WithoutStringsNothingIsPlayed)
{
    Slots("pm");
    g_stringsPresent = false;
    CShow show(slides.get(), "Dissolve", 640, 480);
    EXPECT_FALSE(show.IsValid());
    EXPECT_EQ(show.PageCount(), 0);
    EXPECT_TRUE(g_prompts.empty());
}

// Slide 0 has no transition name of its own and takes the show's; slide 1 keeps its name, speed
// and quarter turn.
TEST_F(ShowList, PagesTakeTheSlidesTimingTransitionAndTurn)
{
    Slots("ppa");
    std::strcpy(Slide(1).transitionName, "Ripple");
    Slide(1).transitionSpeed = 0.8f;
    Slide(1).matrix = C22Matrix{0, 1, -1, 0};
    CShow show(slides.get(), "Fallback", 640, 480);
    ASSERT_TRUE(show.IsValid());
    ASSERT_EQ(show.PageCount(), 3);
    EXPECT_STREQ(show.PageAt(0)->transitionName, "Fallback");
    EXPECT_STREQ(show.PageAt(1)->transitionName, "Ripple");
    EXPECT_FLOAT_EQ(show.PageAt(1)->transitionSpeed, 0.8f);
    EXPECT_FLOAT_EQ(show.PageAt(0)->displayTime, 3.0f);
    auto *turned = dynamic_cast<CImPage *>(show.PageAt(1));
    ASSERT_NE(turned, nullptr);
    EXPECT_FLOAT_EQ(turned->matrix.m01, 1.0f);
    // A movie waits 1 s after itself, whatever the slide's delay.
    ASSERT_NE(dynamic_cast<CMoviePage *>(show.PageAt(2)), nullptr);
    EXPECT_FLOAT_EQ(show.PageAt(2)->displayTime, 1.0f);
}

TEST(FillFormat, FillsOnlyTheExpectedSpecifiersInOrder)
{
    // The values are used up in order: "boom.wav" is due until a %s takes it, then 7 until a %d
    // does. A specifier of the wrong kind, or with a width or precision, is copied as text and
    // uses up nothing.
    const struct {
        const char *format;
        const char *expected;
    } cases[] = {
        {"Sound %s of slide %d", "Sound boom.wav of slide 7"},
        {"%d before %s", "%d before boom.wav"},            // a number where a name is due stays as written
        {"%n%p%x%s %d %d %s", "%n%p%xboom.wav 7 %d %s"},     // nothing but %d and %s, and only the two
        {"100%% %s", "100% boom.wav"},
        {"%s %d trailing %", "boom.wav 7 trailing %"},
        {"%*d %.9999s %s", "%*d %.9999s boom.wav"},
    };
    for (const auto &c : cases) EXPECT_EQ(FillFormat(c.format, {"boom.wav", 7L}), c.expected) << c.format;
}

} // namespace
