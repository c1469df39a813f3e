// The ask tablet run from a key handler on the offscreen back end, answered by scripted input.
#include "shell/kit/CAskTablet.h"

#include "kelvo/app/CPlatform.h"
#include "kelvo/app/KelvoSys.h"
#include "kelvo/backend/CBackend.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/ui/CCanvas.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Where the tablet's buttons lie on the desktop (the canvas sits at 0, 0).
constexpr const char *kOk = "430 284";
constexpr const char *kCancel = "320 284";
// The first button of the choice form lies on the same point as OK, so a click there answers
// kNoErr in both forms. The other two choice buttons do not share the message form's Cancel point,
// so a script must use the points of the form that is up.
constexpr const char *kAct = "430 284";
constexpr const char *kDontAct = "282 284";
constexpr const char *kCancelAct = "134 284";

// Opens a prompt when the 'a' key goes down; everything else goes on as usual.
class TabletApp : public CPlatform {
public:
    TabletApp() : CPlatform(CPlatformParms{"Tablet Test", 1, 2, 3, nullptr, 0, 101, 0}) {}
    std::function<long()> prompt;
    std::vector<long> answers;
    long DispatchKeyDown(CKeyEvent &key) override
    {
        if (key.message == kMsgKeyDown && key.vk == 'A' && prompt) {
            // The prompt runs its own nested loop and returns once it is answered or ended, so the
            // answer is stored last and answers gains one entry per finished prompt.
            answers.push_back(prompt());
            return kErrNo;
        }
        return CPlatform::DispatchKeyDown(key);
    }
};

std::vector<long> nestedAnswers;
// Queue entries are posted by address, so their parameter blocks live at file scope and outlast
// whichever test posted them.
CCFEntryParms endParms, secondParms;

long EndFromOutside(CCFEntryParms *)
{
    CAppl::StopNested();
    return 0;
}

long SecondTablet(CCFEntryParms *)
{
    // The second prompt is tried while the first is still up, and its answer is noted before
    // StopNested ends the first one. The outer prompt therefore comes back as cancelled, and the
    // inner answer is kept apart in nestedAnswers.
    nestedAnswers.push_back(AskTablet("A second prompt", 1));
    CAppl::StopNested();
    return 0;
}

class AskTabletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests call SetUp more than once in one process, so the old system is ended and the
        // queue, the said lines and the nested answers are emptied before anything new is made.
        KelvoSysTerminate_(0);
        CBackend::Start(CBackend::Type::Offscreen);
        CPlatform::Queue_().clear();
        CAppl::ClearSaid();
        nestedAnswers.clear();
        app = std::make_unique<TabletApp>();
        env = std::make_unique<CResourceEnv>(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/asktablet.dat");
        ASSERT_TRUE(env->IsValid()) << env->Problem();
        canvas = std::make_unique<CCanvas>(CiRect(0, 0, 480, 640));
        CElement *tablet = nullptr;
        ASSERT_EQ(CResBuilder::CreateNamed(env.get(), "ask tablet container", tablet), kNoErr);
        canvas->RootElement()->AddDescendent(tablet, 0x7000);
        canvas->Show(1);
        // Registration looks for the tablet's elements below the root it is given, so the
        // container has to be in the tree already; a root without them gives kErrNotFound.
        ASSERT_EQ(RegisterAskTablet(canvas->RootElement()), kNoErr);
        container = tablet;
    }
    void TearDown() override
    {
        // The registration goes before the canvas whose elements it refers to, and the resource
        // environment goes after the canvas that was built from it.
        ClearAskTablet();
        canvas.reset();
        app.reset();
        env.reset();
        KelvoSysTerminate_(0);
    }

    // Presses 'a' (which opens the prompt), then the given input; the program quits when the script ends.
    std::vector<long> Run(std::function<long()> prompt, const std::string &input)
    {
        app->prompt = std::move(prompt);
        std::string path = (std::filesystem::temp_directory_path() / ("vorn_ask_" + std::to_string(::getpid()))).string();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before LoadScript reads it. For the input "key Esc" the lines are: key a, wait 20,
        // key Esc, wait 20.
        std::ofstream(path) << "key a\nwait 20\n" << input << "\nwait 20\n";
        std::string error;
        EXPECT_EQ(COffscreenBackend::Running()->LoadScript(path, error), kNoErr) << error;
        app->Run();
        std::filesystem::remove(path);
        return app->answers;
    }

    std::unique_ptr<TabletApp> app;
    std::unique_ptr<CResourceEnv> env;
    std::unique_ptr<CCanvas> canvas;
    CElement *container = nullptr;
};

long Message() { return AskTablet("Delete the slide?", 1); }
long Choice() { return AskTabletChoice("Save the changes to the show?", "Yes", "No", "Cancel"); }

}  // namespace

TEST_F(AskTabletTest, AnswersByButtonAndKey)
{
    struct Case { const char *what; long (*prompt)(); std::string input; long answer; } cases[] = {
        {"OK", Message, std::string("click ") + kOk, kNoErr},
        {"Cancel", Message, std::string("click ") + kCancel, kErrCancelled},
        {"Enter", Message, "key Enter", kNoErr},
        {"Esc on a message", Message, "key Esc", kErrNo},
        {"act", Choice, std::string("click ") + kAct, kNoErr},
        {"don't act", Choice, std::string("click ") + kDontAct, kErrNo},
        {"cancel act", Choice, std::string("click ") + kCancelAct, kErrCancelled},
        {"Enter on a choice", Choice, "key Enter", kNoErr},
        {"Esc on a choice", Choice, "key Esc", kErrCancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so each case tears that down first. A new app
        // starts with an empty answers list; without this the second case would find two answers
        // instead of one.
        TearDown();
        SetUp();
        std::vector<long> answers = Run(c.prompt, c.input);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.answer);
        EXPECT_FALSE(container->Visible());
        auto *text = dynamic_cast<CTxElement *>(container->FindByPathName("ask tablet text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->TxText(), "");
    }
}

TEST_F(AskTabletTest, PressReleasedOutsideAnswersNothing)
{
    // Cancel is pressed but the pointer has left it by the release, so the tablet must stay up.
    // The OK click then gives the single answer; had the release counted, the list would hold
    // kErrCancelled.
    std::string input = std::string("press ") + kCancel + "\nwait 20\nmove 5 5\nwait 20\nrelease 5 5\nwait 20\nclick " + kOk;
    EXPECT_EQ(Run(Message, input), std::vector<long>{kNoErr});
}

TEST_F(AskTabletTest, RunEndedFromOutsideIsCancelInBothForms)
{
    for (long (*prompt)() : {Message, Choice}) {
        TearDown();
        SetUp();
        auto endedLater = [prompt] {
            // Posted before the prompt opens, since prompt() does not return until the nested run
            // is over; the entry is taken from the queue inside that run.
            CAppl::PostToASQ(EndFromOutside, &endParms);
            return prompt();
        };
        EXPECT_EQ(Run(endedLater, "wait 10"), std::vector<long>{kErrCancelled});
        EXPECT_FALSE(container->Visible());
    }
}

TEST_F(AskTabletTest, SecondTabletWhileOneIsUpIsRefused)
{
    auto withSecond = [] {
        CAppl::PostToASQ(SecondTablet, &secondParms);
        return Message();
    };
    EXPECT_EQ(Run(withSecond, "wait 10"), std::vector<long>{kErrCancelled});
    EXPECT_EQ(nestedAnswers, std::vector<long>{kErrBusy});
}

TEST_F(AskTabletTest, RefusalsShowNothing)
{
    EXPECT_EQ(AskTablet("", 1), kErrEmpty);
    EXPECT_EQ(AskTablet(nullptr, 0), kErrEmpty);
    EXPECT_FALSE(container->Visible());
    EXPECT_EQ(RegisterAskTablet(canvas->RootElement()), kErrState);
    ClearAskTablet();
    EXPECT_EQ(AskTablet("Anything", 1), kErrState);
    // This check works only after ClearAskTablet: with a tablet still registered the answer would
    // be kErrState, as above, whatever element is passed.
    CElement bare("bare");
    EXPECT_EQ(RegisterAskTablet(&bare), kErrNotFound);
}

TEST_F(AskTabletTest, ChoiceShowsAnEmptyMessage)
{
    // An empty text is refused by AskTablet with kErrEmpty, but the choice form takes it and can
    // still be answered.
    auto emptyChoice = [] { return AskTabletChoice("", "Yes", "No", "Cancel"); };
    EXPECT_EQ(Run(emptyChoice, std::string("click ") + kDontAct), std::vector<long>{kErrNo});
}

TEST_F(AskTabletTest, MissingElementIsReported)
{
    CElement *ok = container->FindByPathName("ask tablet ok");
    if (!ok) {
        // The container may not have built its children yet, so they are constructed here when the
        // first lookup finds nothing.
        ASSERT_EQ(container->ConstructDescendents(1, 1), kNoErr);
        ok = container->FindByPathName("ask tablet ok");
    }
    ASSERT_NE(ok, nullptr);
    // The tablet was registered under the right names in SetUp, so the missing element comes to
    // light when the prompt is asked for, before anything is shown.
    ok->SetName("renamed");
    EXPECT_EQ(AskTablet("Anything", 1), kErrNotFound);
    EXPECT_FALSE(container->Visible());
}
