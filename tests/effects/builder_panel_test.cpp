// The show builder's panel in the running in room: its stored record and the "in room" block, the memory
// dots, the row and choice menus, the keys, and the built flag that leaving the room or quitting turns into
// the changed flag.
#include "../shell/rooms_fixture.h"

#include "collect/CInRoom.h"
#include "collect/CNanoFilmstrip.h"
#include "effects/CSSCWidget.h"
#include "engine/common/CStack.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/core/ByteOrder.h"
#include "pixwell/CImLink.h"
#include "shell/CInOutRoomButtons.h"
#include "shell/PendingServices.h"
#include "shell/RoomSeams.h"
#include "shell/kit/CPopUpMenu.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using Record = std::array<uint8_t, CSSCWidget::kRecordBytes>;

int g_builds = 0;
long CountBuild(CSSCWidget *) { return ++g_builds, 0; }

class BuilderPanel : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        CInOutRoomButtons *panel = RoomSeams::GetInRoomButtons();
        ASSERT_NE(panel, nullptr);
        w = panel->builder;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsValid());
        ASSERT_EQ(w->RowCount(), 6);
        g_builds = 0;
    }
    Record Bytes() const
    {
        Record r;
        uint8_t raw[CSSCWidget::kRecordBytes];
        w->Encode(raw);
        std::memcpy(r.data(), raw, r.size());
        return r;
    }
    long Read(const Record &r)
    {
        CStack stack;
        stack.Push(r.data(), r.size());
        return w->Read(stack);
    }
    std::vector<long> Rows() const
    {
        std::vector<long> v;
        for (long row = 0; row < w->RowCount(); ++row) v.push_back(w->OptionValue(row));
        return v;
    }
    // As the user opens it: the panel button of the in room.
    void Open()
    {
        ClickAt(RoomSeams::GetInRoomButtons()->panelButton);
        Beat(500);
        ASSERT_TRUE(w->PanelShown());
        ASSERT_TRUE(w->panel->Shown());
    }
    void ClickAt(CElement *e, C2iVector local = {-1, -1}, bool option = false)
    {
        ASSERT_NE(e, nullptr);
        if (local.x < 0) local = {e->Location().Width() / 2, e->Location().Height() / 2};
        C2iVector at = e->LocalToKelvoDesktop(local);
        if (option) Off().SetKeyHeld(kVkMenu, true);
        Off().InjectButton(at.x, at.y, 1, true);
        Off().InjectButton(at.x, at.y, 1, false);
        Beat();
        Beat(10);
        if (option) Off().SetKeyHeld(kVkMenu, false);
    }
    CPopUpMenu *RowMenu() const { return w->menus[0]; }
    bool Up(CPopUpMenu *m) const { return m && m->MenuElement() && m->MenuElement()->Visible(); }
    // A record with the dots, memory 0 (row r holds values[r]) and the current memory.
    static Record Make(std::array<int32_t, 5> dots, std::vector<int32_t> memory0, int32_t current)
    {
        Record r{};
        for (int d = 0; d < 5; ++d) WriteBE32(&r[size_t(4 * d)], uint32_t(dots[size_t(d)]));
        for (int m = 0; m < 5; ++m)
            for (int row = 0; row < 10; ++row)
                WriteBE32(&r[size_t(20 + 40 * m + 4 * row)],
                          uint32_t(m == 0 && row < int(memory0.size()) ? memory0[size_t(row)] : -1));
        WriteBE32(&r[220], uint32_t(current));
        return r;
    }

    CSSCWidget *w = nullptr;
};

TEST_F(BuilderPanel, TheRecordRoundTripsByteForByteInItsStoredLayout)
{
    Record r = Make({1, 2, 0, 0, 1}, {3, 1, 4, 1, 5, 2}, 1);
    WriteBE32(&r[20 + 40 * 4 + 4 * 9], 0x12345678u);   // memory 4, row 9: kept as it is
    ASSERT_EQ(Read(r), 0);
    EXPECT_EQ(Bytes(), r);
    CStack stack;
    ASSERT_EQ(w->Write(stack), 0);
    ASSERT_EQ(stack.Size(), CSSCWidget::kRecordBytes);
    EXPECT_EQ(std::memcmp(stack.Image(), r.data(), r.size()), 0);
    // Memory 1 was current and never filled: its rows are -1 and leave the rows as they were.
    EXPECT_EQ(Rows(), (std::vector<long>{0, 0, 0, 0, 0, 0}));
    for (size_t i = 224; i < r.size(); ++i) EXPECT_EQ(Bytes()[i], 0) << i;
}

TEST_F(BuilderPanel, ARecordItCannotUseIsRefusedWholeAndACurrentMemoryRecallsItsRows)
{
    const Record before = Bytes();
    struct Case { const char *what; Record record; };
    const Case refused[] = {
        {"current memory 5", Make({0, 0, 0, 0, 0}, {1}, 5)},
        {"current memory -2", Make({0, 0, 0, 0, 0}, {1}, -2)},
        {"dot state 3", Make({0, 3, 0, 0, 0}, {1}, -1)},
        {"dot state -1", Make({0, 0, 0, 0, -1}, {1}, -1)},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(Read(c.record), 2) << c.what;
        EXPECT_EQ(Bytes(), before) << c.what;
    }
    CStack shortStack;
    shortStack.Push(before.data(), 100);
    EXPECT_EQ(w->Read(shortStack), 2) << "a failed pop is its own result";

    // -1: dots and memories come back, the rows stay.
    w->SetRowValue(2, 3);
    ASSERT_EQ(Read(Make({1, 0, 0, 0, 0}, {4, 5, 1, 2, 3, 4}, -1)), 0);
    EXPECT_EQ(w->DotState(0), CSSCWidget::kDotStored);
    EXPECT_EQ(w->memories[0][1], 5);
    EXPECT_EQ(Rows(), (std::vector<long>{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(w->memoryDots[0]->ImageIndex(), CSSCWidget::kDotStored);

    // A current memory sets the rows; a value a row does not have (6, -1) leaves that row.
    ASSERT_EQ(Read(Make({2, 0, 0, 0, 0}, {4, 5, 6, -1, 3, 1}, 0)), 0);
    EXPECT_EQ(Rows(), (std::vector<long>{4, 5, 3, 0, 3, 1}));
    EXPECT_EQ(w->currentMemory, 0);
}

TEST_F(BuilderPanel, MemoryDotsStoreRecallAndForget)
{
    Open();
    w->SetRowValue(0, 1);
    w->SetRowValue(5, 4);
    ClickAt(w->memoryDots[0]);   // empty: stores and becomes current
    EXPECT_EQ(w->currentMemory, 0);
    EXPECT_EQ(w->DotState(0), CSSCWidget::kDotCurrent);
    EXPECT_EQ(w->memories[0][0], 1);
    EXPECT_EQ(w->memories[0][5], 4);
    EXPECT_EQ(w->memories[0][6], 0) << "rows the panel does not have store 0";

    w->SetRowValue(0, 2);
    ClickAt(w->memoryDots[2]);   // another empty one
    EXPECT_EQ(w->DotState(0), CSSCWidget::kDotStored);
    EXPECT_EQ(w->DotState(2), CSSCWidget::kDotCurrent);
    EXPECT_EQ(w->memories[2][0], 2);

    w->SetRowValue(0, 5);
    ClickAt(w->memoryDots[2]);   // the current one: nothing
    EXPECT_EQ(w->OptionValue(0), 5);
    EXPECT_EQ(w->memories[2][0], 2);

    ClickAt(w->memoryDots[0]);   // a full one: recalls
    EXPECT_EQ(Rows(), (std::vector<long>{1, 0, 0, 0, 0, 4}));
    EXPECT_EQ(w->currentMemory, 0);
    EXPECT_EQ(w->DotState(2), CSSCWidget::kDotStored);

    ClickAt(w->memoryDots[0], {-1, -1}, true);   // Option on the current one: emptied, none current
    EXPECT_EQ(w->currentMemory, -1);
    EXPECT_EQ(w->DotState(0), CSSCWidget::kDotEmpty);
    EXPECT_EQ(w->memoryDots[0]->ImageIndex(), CSSCWidget::kDotEmpty);
    EXPECT_EQ(w->DotState(2), CSSCWidget::kDotStored);
}

TEST_F(BuilderPanel, RowsOpenTheirChoicesAndThePanelOrEscapeClosesThem)
{
    Open();
    w->buildCallback = CountBuild;
    // Items 35 pixels apart in both kinds of menu, the menus at (27, 59) of the option panel.
    for (CPopUpMenu *m : {w->menus[0], w->menus[3]}) {
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->ItemCount(), 6);
        for (long i = 0; i < m->ItemCount(); ++i) EXPECT_EQ(m->ItemElement(i)->Location().top, 35 * i) << i;
        EXPECT_EQ(m->MenuElement()->Location().left, 27);
        EXPECT_EQ(m->MenuElement()->Location().top, 59);
    }
    EXPECT_EQ(w->ChoiceCount(1), 6);

    // A row press opens its choices in place of the rows; a choice press sets the row and brings them back.
    ClickAt(RowMenu()->ItemElement(1));
    EXPECT_EQ(w->openChoiceMenu, w->menus[2]);
    EXPECT_TRUE(Up(w->menus[2]));
    EXPECT_FALSE(Up(RowMenu()));
    ClickAt(w->menus[2]->ItemElement(3));
    EXPECT_EQ(w->OptionValue(1), 3);
    EXPECT_EQ(w->openChoiceMenu, nullptr);
    EXPECT_TRUE(Up(RowMenu()));
    EXPECT_FALSE(Up(w->menus[2]));

    // A press on the panel while choices are open: the rows again, values unchanged.
    ClickAt(RowMenu()->ItemElement(4));
    ASSERT_TRUE(Up(w->menus[5]));
    ClickAt(w->panel, {100, 12});
    EXPECT_TRUE(Up(RowMenu()));
    EXPECT_FALSE(Up(w->menus[5]));
    EXPECT_EQ(Rows(), (std::vector<long>{0, 3, 0, 0, 0, 0}));

    // Esc hides without building, Enter builds (and hides).
    ClickAt(RowMenu()->ItemElement(0));
    Key(kVkEscape, 27, false);
    Beat(600);
    EXPECT_FALSE(w->PanelShown());
    EXPECT_TRUE(Up(RowMenu())) << "hiding closes the open choices";
    EXPECT_EQ(g_builds, 0);
    Open();
    Key(kVkReturn, 13, false);
    Beat(600);
    EXPECT_EQ(g_builds, 1);
    EXPECT_FALSE(w->PanelShown());
    // The doit button builds too.
    Open();
    ClickAt(w->doitButton);
    EXPECT_EQ(g_builds, 2);
    EXPECT_EQ(w->doitButton->ImageIndex(), 0);
}

TEST_F(BuilderPanel, AnInRoomBlockThatIsNotWholeLeavesTheDefaultsQuietly)
{
    // The block as the in room saves it: the builder's record, the version text on top.
    ASSERT_EQ(SaveInRoomState(nullptr), 0);
    CStack good;
    ASSERT_EQ(good.LoadAtom(nullptr, "in room", "CStack"), 0);
    ASSERT_EQ(good.Size(), 288u + 64u);
    const std::vector<uint8_t> image(good.Image(), good.Image() + good.Size());
    const Record defaults = Bytes();

    // The block of a builder that remembers something.
    Record stored = Make({2, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 1}, 0);
    std::vector<uint8_t> block(stored.begin(), stored.end());
    block.insert(block.end(), image.end() - 64, image.end());
    auto Try = [&](const std::vector<uint8_t> &bytes) {
        CStack s;
        s.Push(bytes.data(), bytes.size());
        ASSERT_EQ(s.SaveAtom(nullptr, "in room", "CStack"), 0);
        LoadInRoomState(nullptr);
    };
    const size_t said = CAppl::Said().size();
    for (size_t n = 0; n < block.size(); ++n) {
        Try(std::vector<uint8_t>(block.begin(), block.begin() + long(n)));
        ASSERT_EQ(Bytes(), defaults) << n;
    }
    std::vector<uint8_t> other = block;
    std::memcpy(&other[288], "version 0.21", 12);
    Try(other);
    EXPECT_EQ(Bytes(), defaults);
    std::vector<uint8_t> refused = block;
    WriteBE32(&refused[220], 5);
    Try(refused);
    EXPECT_EQ(Bytes(), defaults);
    EXPECT_EQ(CAppl::Said().size(), said) << "no message";

    // The whole block is taken, and the next start reads what this run saved.
    Try(block);
    EXPECT_EQ(Rows(), (std::vector<long>{1, 2, 3, 4, 5, 1}));
    Finish();
    Start();
    w = RoomSeams::GetInRoomButtons()->builder;
    EXPECT_EQ(Rows(), (std::vector<long>{1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(w->DotState(0), CSSCWidget::kDotCurrent);
}

TEST_F(BuilderPanel, ABuildCountsAsAChangeOnceTheRoomIsLeftOrTheProgramQuits)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    ASSERT_NE(strip, nullptr);
    CImLink picture;
    strip->SlideAt(0)->link = &picture;
    strip->changed = 0;
    w->builtFlag = 1;
    GoTo(kSeqRoom);
    EXPECT_EQ(strip->changed, 1);
    EXPECT_EQ(w->builtFlag, 0);
    strip->changed = 0;
    GoTo(kInRoom);
    GoTo(kSeqRoom);
    EXPECT_EQ(strip->changed, 0) << "once";

    // Quitting after a build asks about the show.
    GoTo(kInRoom);
    w->builtFlag = 1;
    PendingServices::SetResult("AskTabletChoice", 24);
    app->Stop();
    EXPECT_EQ(strip->changed, 1);
    EXPECT_EQ(w->builtFlag, 0);
    EXPECT_EQ(PendingServices::Calls("AskTabletChoice"), 1);
    EXPECT_TRUE(CAppl::IsRunning());
    PendingServices::Reset();
    strip->SlideAt(0)->link = nullptr;
}

} // namespace
