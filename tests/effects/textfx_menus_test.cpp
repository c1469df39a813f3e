// The text effects dialog's style menus: opening at the select buttons with the current value marked, the
// snapshot and the outline previews, lists, the value setters, the items with their undo steps, the move
// undo, the pickers, the dice and the buttons' hover.
#include "textfx_fixture.h"

#include "collect/CMainMenu.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/GlobalObjects.h"
#include "engine/studio/CAnimMgr.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

// Drives the style menus through clicks, scripted presses and direct calls, then reads the result
// from the dialog, the page's elements and the shared undo record. The tests start with the dialog
// open over slide 0 and nothing selected; those that need a selection type a text first. A style
// menu opened over a selection takes a snapshot of the flattened page, which comes back when the
// menu closes or another opens. Setters write to the selected element's style and leave a step
// whose perform function swaps old and new.
class TextFxMenus : public TextFxFixture {
protected:
    void SetUp() override
    {
        TextFxFixture::SetUp();
        Current(0);
        ASSERT_EQ(Open(), 0);
    }
    // Text typed and committed, the element selected again.
    CElement *TypedAndSelected(const std::string &text = "Holiday")
    {
        Type(text);
        Press(kVkReturn);
        const auto e = TextElements();
        EXPECT_FALSE(e.empty());
        if (e.empty()) return nullptr;
        // Return ends the editing, so the element is selected by hand; the menus and setters under
        // test work on the selection.
        e.back()->SetState0(2);
        Beat();
        return e.back();
    }
    static bool Visible(CPopUpMenu *m) { return m && m->MenuElement() && m->MenuElement()->Visible(); }
    static float Opacity(CElement *e)
    {
        // Pictures and texts keep their opacity behind different calls; -1 marks an element that
        // is neither.
        if (auto *image = dynamic_cast<CImElement *>(e)) return image->ImOpacity();
        if (auto *text = dynamic_cast<CTxElement *>(e)) return text->TxOpacity();
        return -1.0f;
    }
    // The returned style is the element's own, not a copy: tests write to it to prepare a state
    // without going through the dialog. It is null when the element has no record or no text.
    static CTextInfo *StyleOf(CElement *e)
    {
        CTxElem *r = CTextFxDlg::RecordOf(e);
        return r && r->text ? r->text->style : nullptr;
    }
};

TEST_F(TextFxMenus, TheSelectButtonsOpenTheirMenusAtTheButton)
{
    for (auto [kind, button] : std::vector<std::pair<int32_t, CElement *>>{
             {kMenuFont, dialog->fontSelect}, {kMenuSize, dialog->sizeSelect}, {kMenuAlign, dialog->alignSelect},
             {kMenuPosition, dialog->positionSelect}, {kMenuStyle, dialog->styleSelect},
             {kMenuFxOut, dialog->outSelect}}) {
        Click(button);
        EXPECT_EQ(TextFx().menuKind, kind);
        EXPECT_TRUE(StyleMenuVisible(*dialog, kind)) << kind;
        EXPECT_EQ(TextFx().menu, dialog->MenuOfKind(kind));
        // The menu kind kMenuNone closes whatever is open, so the next button is clicked with no
        // menu showing.
        dialog->RunStyleMenu(kMenuNone, nullptr);
        EXPECT_FALSE(StyleMenuVisible(*dialog, kind)) << kind;
    }
}

TEST_F(TextFxMenus, AStringSetThatCannotBeOpenedLeavesItsMenuUnmadeAndCancelClosesTheOpenMenu)
{
    CPopUpMenu *menu = nullptr;
    // A set name that the resource lacks gives code 9. The pointer starts as null, so the delete
    // below is harmless when no menu was made.
    EXPECT_EQ(BuildStringMenu(menu, TextFx().editMenu, dialog->floater, "No Such Strings", nullptr, nullptr), 9);
    delete menu;

    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    Click(dialog->sizeSelect);
    ASSERT_TRUE(StyleMenuVisible(*dialog, kMenuSize));
    // The snapshot exists because an element is selected; Cancel must then close the menu and let
    // go of the snapshot as well.
    ASSERT_NE(dialog->menuSnapshot, nullptr);
    dialog->Cancel();
    Beat();
    EXPECT_FALSE(StyleMenuVisible(*dialog, kMenuSize));
    EXPECT_EQ(dialog->menuSnapshot, nullptr);
}

TEST_F(TextFxMenus, MenusThatCannotBeMadeKeepTheDialogClosedAndTheRoomSaysSo)
{
    // The room's button makes the dialog afresh, with an "editmenu.dat" that lacks the menus' sets.
    dialog->Cancel();
    Beat();
    delete dialog;
    // Cleared because TearDown deletes the dialog too; deleting null does nothing, while a second
    // delete of the old pointer would be an error.
    dialog = nullptr;
    const auto file = dir / "editmenu.dat";
    // The file itself is valid and holds one string set, so loading succeeds and the failure comes
    // later, when a menu asks for a set that is not there.
    std::ofstream(file) << R"({"format": "vorn-resources", "version": 1, "stringSets": {"Font Align Strings": ["left"]}})";
    auto *env = new CResourceEnv(file.string());
    ASSERT_TRUE(env->IsValid());
    TextFx().editMenu = env;
    // Emptied before the click, so that the count below sees only what this attempt to open the
    // dialog says.
    CAppl::ClearSaid();
    // The animate room's "realtime text" button.
    Off().InjectButton(89, 132, 1, true);
    Off().InjectButton(89, 132, 1, false);
    Beat();
    Beat();
    EXPECT_EQ(TextFxDialog(), nullptr);
    // The room reports the same code 9 that a menu gives for a string set it cannot open, and
    // reports it once.
    EXPECT_EQ(Count("tell", "Error 9"), 1);
}

TEST_F(TextFxMenus, AMenuOpensBesideItsButtonAndNeverAboveFifty)
{
    // A button at the top of the screen: the menu's point is raised to 50, and the kit puts the menu's
    // top one pixel below its point.
    auto *high = new CCoElement("high button", CiRect(0, 100, 20, 160));
    dialog->root->AddDescendent(high, 10);
    const CiRect top = dialog->root->LocalToKelvoDesktop(CiRect(0, 0, 1, 1));
    // Taking away the root's own top puts the button at the very top of the screen: with the root
    // at 60 the button gets a local top of -60, which is 0 on the desktop.
    high->SetLocation(CiRect(-top.top, 100, -top.top + 20, 160), 0);
    dialog->RunStyleMenu(kMenuAlign, high);
    CElement *menu = dialog->alignMenu->MenuElement();
    const CiRect at = menu->LocalToKelvoDesktop(menu->LocalLocation());
    // The button's top is 0, so the limit of 50 applies, and one pixel more makes 51. Sideways
    // there is no such limit here: the menu starts one pixel past the button's right edge.
    EXPECT_EQ(at.top, 51);
    const CiRect b = high->LocalToKelvoDesktop(high->LocalLocation());
    EXPECT_EQ(at.left, b.right + 1);
    dialog->RunStyleMenu(kMenuNone, nullptr);
}

TEST_F(TextFxMenus, WithNothingSelectedAMenuOpensWithoutSnapshotAndKeepsItsMarks)
{
    // A mark of 72 is set by hand first. With no element to read a size from, opening must leave
    // both the value and the knob where this put them.
    dialog->sizeMenu->MarkCurrentSize(72);
    const int32_t knob = dialog->sizeMenu->Knob()->Location().left;
    Click(dialog->sizeSelect);
    EXPECT_TRUE(StyleMenuVisible(*dialog, kMenuSize));
    EXPECT_EQ(dialog->menuSnapshot, nullptr);
    EXPECT_EQ(dialog->sizeMenu->currentValue, 72);
    EXPECT_EQ(dialog->sizeMenu->Knob()->Location().left, knob);
}

TEST_F(TextFxMenus, OpeningTheSizeMenuMarksTheElementsSizeAndTheNextMenuRestoresItsSnapshotFirst)
{
    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    StyleOf(e)->size = 24;
    CImage *picture = dialog->central->Image();
    // Read before a menu opens, as the reference for the page without preview marks.
    const uint32_t before = picture->At(3, 3);
    dialog->RunStyleMenu(kMenuSize, dialog->sizeSelect);
    ASSERT_NE(dialog->menuSnapshot, nullptr);
    EXPECT_EQ(dialog->sizeMenu->currentValue, 24);
    EXPECT_EQ(dialog->sizeMenu->percentLabel, "100%");
    // A preview mark on the flattened picture must not reach the letter spacing menu's snapshot.
    picture->At(3, 3) = 0xFFFF00FFu;
    // Opening the second menu first puts the old snapshot back and only then takes its own. In the
    // other order the mark painted above would be stored as part of the page and would stay after
    // closing.
    dialog->RunStyleMenu(kMenuLetterSpacing, dialog->spacingSelect);
    ASSERT_NE(dialog->menuSnapshot, nullptr);
    EXPECT_EQ(dialog->menuSnapshot->At(3, 3), before);
    // The menu counts in whole percent and the style holds a factor, so a spacing of 1.0 is marked
    // as 100.
    EXPECT_EQ(dialog->letterMenu->currentValue, long(StyleOf(e)->letterSpacing * 100.0f));
    dialog->RunStyleMenu(kMenuNone, nullptr);
    EXPECT_EQ(dialog->menuSnapshot, nullptr);
    EXPECT_EQ(picture->At(3, 3), before) << "closing puts the page back";
}

TEST_F(TextFxMenus, OutlinesGrowAwayFromTheAlignedEdge)
{
    CElement *e = TypedAndSelected("Holiday at sea");
    ASSERT_NE(e, nullptr);
    CTextInfo &s = *StyleOf(e);
    const CiRect r = e->Location();
    for (int32_t alignment : {0, 1, 2}) {
        // Written straight into the style, so the element's box stays as it was and r serves as
        // the reference for all three alignments.
        s.alignment = alignment;
        struct Case { const char *what; std::function<long(CDynTable<CiRect> &)> collect; bool wider; };
        const Case cases[] = {
            {"scaled 1.5", [&](auto &t) { return dialog->CollectScaledOutlines(t, 1.5f, 0); }, true},
            {"resized x2", [&](auto &t) { return dialog->CollectResizedOutlines(t, s.size * 2, 0); }, true},
            {"spaced 2", [&](auto &t) { return dialog->CollectSpacedOutlines(t, 2.0f); }, true},
            {"scaled 0.5", [&](auto &t) { return dialog->CollectScaledOutlines(t, 0.5f, 0); }, false},
        };
        for (const Case &c : cases) {
            CDynTable<CiRect> table(CMemPool::Objects(), 4, 4, 1.0f);
            ASSERT_EQ(c.collect(table), 0) << c.what;
            // One selected text gives one outline, whatever the kind of preview.
            ASSERT_EQ(table.Count(), 1u) << c.what;
            const CiRect o = table[0];
            EXPECT_EQ(o.Width() > r.Width(), c.wider) << c.what;
            const std::string at = std::string(c.what) + " alignment " + std::to_string(alignment);
            // The aligned edge (or the centre) stays where it was.
            const int32_t kept = alignment == 0 ? o.left - r.left
                                 : alignment == 2 ? o.right - r.right
                                                  : (o.left + o.right) - (r.left + r.right);
            EXPECT_LE(std::abs(kept), alignment == 1 ? 3 : 2) << at;
        }
    }
    EXPECT_EQ(TextElements().size(), 1u);
    EXPECT_EQ(e->Location(), r) << "a preview moves nothing";
}

TEST_F(TextFxMenus, LineSpacingPreviewsKeepAOneLineTextsHeightAndASizelessBlockIsSkipped)
{
    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    CDynTable<CiRect> table(CMemPool::Objects(), 4, 4, 1.0f);
    // With 1 as the last argument the value is a line spacing. A single line has no gap to widen,
    // so the outline equals the element's box.
    ASSERT_EQ(dialog->CollectResizedOutlines(table, 250, 1), 0);
    ASSERT_EQ(table.Count(), 1u);
    EXPECT_EQ(table[0], e->Location());
    // Emptied first, so that the zero below speaks for the second call alone.
    table.Clear();
    StyleOf(e)->size = 0;
    // A block of size 0 adds no outline, yet the call still succeeds, so one such block does not
    // fail the whole preview.
    ASSERT_EQ(dialog->CollectResizedOutlines(table, 36, 0), 0);
    EXPECT_EQ(table.Count(), 0u);
}

TEST_F(TextFxMenus, TheSettersBoundSizesAndTheLabelsShowTheStyle)
{
    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    // The bound of 400 holds for the dialog's current style and for the selected element alike.
    ASSERT_EQ(dialog->SetFontSize(1000), 0);
    EXPECT_EQ(dialog->style->size, 400);
    EXPECT_EQ(StyleOf(e)->size, 400);
    // Set directly to 150, so that the previous size kept by the scaling can be told from the 400
    // of the call before. Scaled by 399 the size would pass 400 and stops there.
    StyleOf(e)->size = 150;
    ASSERT_EQ(dialog->ScaleFontSizes(399.0f), 0);
    EXPECT_EQ(StyleOf(e)->size, 400) << "from the slider alike";
    EXPECT_EQ(StyleOf(e)->prevSize, 150);
    EXPECT_EQ(dialog->style->size, 400) << "scaling leaves the current style";

    // The setter takes percent and the style keeps a factor: 125 is shown as "125 %" and stored as
    // 1.25.
    ASSERT_EQ(dialog->SetLetterSpacing(125), 0);
    EXPECT_EQ(dialog->spacingLabel->TxText(), "125 %");
    EXPECT_FLOAT_EQ(StyleOf(e)->letterSpacing, 1.25f);

    dialog->ToggleStyle(CTextFxDlg::kPropStyle1);
    char name[64];
    ASSERT_EQ(dialog->StyleName(name, 1), 0);
    EXPECT_EQ(dialog->styleLabel->TxText(), name);
    // The second toggle adds to the first instead of replacing it, so the label now shows the name
    // for 5, the one for both flags together, and no longer the name for 1.
    dialog->ToggleStyle(CTextFxDlg::kPropStyle3);
    ASSERT_EQ(dialog->StyleName(name, 5), 0);
    EXPECT_EQ(dialog->styleLabel->TxText(), name) << "bold and italic";
    EXPECT_TRUE(StyleOf(e)->bold && StyleOf(e)->italic);
}

TEST_F(TextFxMenus, AnEffectWithoutInternalNameIsNoAnimationAndListsScrollPastFifteen)
{
    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    // Zeroed, so its name is an empty string, the case that must come out as "No Animation".
    SAnimRec unnamed{};
    unnamed.canIn = 1;
    char name[65];
    CTextFxDlg::EffectInternalName(&unnamed, name);
    EXPECT_STREQ(name, "No Animation");
    // Five bytes, so that the closing zero is copied with the four letters.
    std::memcpy(unnamed.name, "Wave", 5);
    CTextFxDlg::EffectInternalName(&unnamed, name);
    EXPECT_STREQ(name, "Wave");
    // A chosen entry lands on the selection by its internal name.
    CAnimMgr *manager = GetAnimMgr();
    ASSERT_NE(manager, nullptr);
    // More than one entry is needed because the test chooses the one at index 1.
    ASSERT_GT(manager->DisplayCount(), 1);
    // The menu's index is turned into an index of the manager's display list, so the test looks up
    // the same entry that the choice below refers to.
    const CDisplayName *entry = manager->DisplayEntry(AnimDisplayIndex(1));
    ASSERT_TRUE(entry && entry->record);
    // The second argument 0 chooses for the way out, so the name lands in outSettings and on the
    // out label.
    dialog->EffectChosen(1, 0);
    CTextFxDlg::EffectInternalName(entry->record, name);
    EXPECT_STREQ(CTextFxDlg::RecordOf(e)->outSettings.name, name);
    // Only the first three letters are compared, so a label that is cut short still matches.
    EXPECT_EQ(dialog->outLabel->TxText().substr(0, 3), std::string(entry->name).substr(0, 3));
    // With nothing being edited the preview's sample plays and leaves the page.
    dialog->CommitText();
    // Ending the editing is not enough; the element is also deselected, so that the choice has no
    // text to apply to and can only play its sample. The one element counted afterwards is the
    // typed text.
    e->SetState0(0);
    dialog->EffectChosen(1, 1);
    EXPECT_EQ(TextElements().size(), 1u);

    CFontScanner *fonts = GetFontScanner();
    ASSERT_NE(fonts, nullptr);
    // The limit itself does not scroll: 15 fonts fit, 16 make the list scroll.
    EXPECT_EQ(dialog->fontList->scrolling, fonts->Count() > 15 ? 1 : 0);
    EXPECT_EQ(dialog->fontList->ListMenu()->ItemCount(), long(fonts->Count()));
    EXPECT_EQ(dialog->inList->scrolling, manager->DisplayCount() > 15 ? 1 : 0);
    // A list scrolls by its arrow rows: the outer menu holds them only when scrolling.
    const long outerRows = dialog->inList->OuterMenu()->ItemCount();
    // The two extra rows of a scrolling list are its arrows.
    EXPECT_EQ(outerRows, dialog->inList->scrolling ? 4 : 2);
}

TEST_F(TextFxMenus, PositionMovesTheSelectionAndUndoSwapsTheMoveBackAndForth)
{
    // The sides come in the order top, left, bottom, right, so this box is 101 wide and 20 high.
    // Position 4 is the middle: (320 - 101) / 2 = 109.5 comes out as 110 for the left, and (240 -
    // 20) / 2 = 110 for the top.
    CiRect r(10, 7, 30, 108);
    CTextFxDlg::PlaceRectIn(r, 4, 320, 240);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.Width(), 101);
    EXPECT_EQ(r.top, 110);
    CTextFxDlg::PlaceRectIn(r, 9, 320, 240);
    EXPECT_EQ(r.left, 0) << "an unknown position is the top left";

    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    const CiRect before = e->Location();
    // Position 8 is the bottom right, so the box must touch both far edges of the picture.
    ASSERT_EQ(dialog->PositionSelection(8), 0);
    const CImage *picture = dialog->central->Image();
    const CiRect after = e->Location();
    EXPECT_EQ(after.right, picture->Width());
    EXPECT_EQ(after.bottom, picture->Height());
    CUndoData &undo = *UndoRecord();
    EXPECT_EQ(undo.kind, kUndoPosition);
    ASSERT_NE(undo.perform, nullptr);
    // Perform exchanges the stored place with the element's present one. That is why the same
    // function serves for undo and redo, and why the second call below leads forward again.
    undo.perform(&undo);
    EXPECT_EQ(e->Location(), before);
    undo.perform(&undo);
    EXPECT_EQ(e->Location(), after) << "a second undo moves it forward again";
}

TEST_F(TextFxMenus, AlignmentWithoutSelectionStillRecordsAStepAndChecksItsItem)
{
    // With nothing selected only the dialog's current style changes, but the step is recorded all
    // the same and names the property in data[0].
    ASSERT_EQ(dialog->Align(2), 0);
    EXPECT_EQ(dialog->style->alignment, 2);
    CUndoData &undo = *UndoRecord();
    EXPECT_EQ(undo.kind, kUndoAlignment);
    EXPECT_EQ(undo.canUndo, 1);
    EXPECT_EQ(undo.data[0], CTextFxDlg::kPropAlignment);
    ASSERT_NE(undo.perform, nullptr);
    // The alignments start at the menu's item 1, so alignment 2 is item 3, and exactly that one of
    // the three is checked.
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(CPopUpMenu::GetItemData(dialog->alignMenu->ItemElement(1 + i))->checked, i == 2 ? 1 : 0);
    // The step has no element to swap, and performing it must still work and turn it into one that
    // can be redone.
    undo.perform(&undo);
    EXPECT_EQ(undo.canRedo, 1);
}

TEST_F(TextFxMenus, TextColourAndFontRecordStepsThatSwapTheSelectionBack)
{
    CElement *e = TypedAndSelected();
    ASSERT_NE(e, nullptr);
    const uint32_t was = StyleOf(e)->colour;
    // Pick inside the picker: its own pixel is the colour.
    CImElement *picker = dynamic_cast<CImElement *>(dialog->picker);
    ASSERT_NE(picker, nullptr);
    const CiRect b = dialog->colourSelect->LocalToKelvoDesktop(dialog->colourSelect->LocalLocation());
    // The picker opens with its corner 10 left of the button and 8 above it. For a button at 200,
    // 300 the corner is at 190, 292 and the pointer goes to 212, 314, which is the picker's own
    // pixel 22, 22.
    const C2iVector in{b.left - 10 + 22, b.top - 8 + 22};
    // The handler polls while the button is held, so the move and the release come from a script.
    // The waits give the picker time to open and to follow the pointer before the release picks
    // the colour.
    Script("press " + std::to_string(b.left + 2) + " " + std::to_string(b.top + 2) + "\nwait 40\nmove " +
           std::to_string(in.x) + " " + std::to_string(in.y) + "\nwait 40\nrelease " + std::to_string(in.x) + " " +
           std::to_string(in.y));
    // The pixel's alpha is forced to full, since the colour is stored opaque whatever the picker's
    // picture holds.
    const uint32_t picked = picker->Image()->At(22, 22) | 0xFF000000u;
    EXPECT_EQ(StyleOf(e)->colour, picked);
    EXPECT_EQ(dialog->style->colour, picked);
    EXPECT_EQ(dialog->colourPreview, nullptr);
    CUndoData &undo = *UndoRecord();
    EXPECT_EQ(undo.kind, kUndoStyleProperty);
    undo.perform(&undo);
    EXPECT_EQ(StyleOf(e)->colour, was);
    EXPECT_EQ(dialog->style->colour, picked) << "undo leaves the current style";

    // An index past the end of the font table is no error: the scanner's fallback face is used,
    // and the step is recorded as for any other font.
    ASSERT_EQ(dialog->FontChosen(1000000), 0) << "a font that has gone";
    CFontScanner *fonts = GetFontScanner();
    EXPECT_EQ(StyleOf(e)->fontIndex, fonts->FallbackFace());
    EXPECT_EQ(UndoRecord()->kind, kUndoFont);
}

TEST_F(TextFxMenus, ThePickersReadTheScreenOutsideThemAndTheBackgroundPickerDropsThePicture)
{
    const CiRect desk = CPlatform::KelvoDesktop();
    std::vector<uint32_t> frame(size_t(desk.Width()) * size_t(desk.Height()), 0xFFFF0000u);
    // The whole desktop is filled with opaque red, so the point read below has a known colour
    // wherever it falls outside the pickers. The colour comes back without its alpha.
    Off().Present(frame.data(), desk.Width(), desk.Height(), desk.Width(), CiRect(0, 0, desk.Height(), desk.Width()));
    uint32_t rgb = 0;
    ASSERT_TRUE(dialog->ColourUnder(C2iVector{desk.left + 5, desk.top + 5}, rgb));
    EXPECT_EQ(rgb, 0x00FF0000u);

    // A page with a background picture; a press and release without a move.
    Current(1);
    // The dialog is closed before the page is linked to the slide, so that the Open below reads
    // the new link.
    dialog->Cancel();
    Beat();
    const CFileSp spec = WritePage("bg.shp", {"Sea"}, 0xFF204060u, true);
    ASSERT_EQ(GetImLinkMgr()->AcquireOne(Slide(1)->link, spec), 0);
    ASSERT_EQ(Open(), 0);
    ASSERT_NE(dialog->page, nullptr);
    CImage *background = nullptr;
    // Shows that the page does have a picture before the press; otherwise finding none afterwards
    // would prove nothing. The image read belongs to the caller, who deletes it.
    ASSERT_EQ(dialog->page->ReadBackgroundImage(background), 0);
    ASSERT_NE(background, nullptr);
    delete background;
    const uint32_t colour = dialog->page->BackgroundColor();
    const CiRect b = dialog->backgroundColourButton->LocalToKelvoDesktop(dialog->backgroundColourButton->LocalLocation());
    const std::string at = std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
    // Press and release at the same point choose no new colour, so the background colour stays,
    // but the picture still goes.
    Script("press " + at + "\nwait 60\nrelease " + at);
    EXPECT_EQ(dialog->page->BackgroundColor(), colour);
    // Set to null after the delete above, so that a read which finds no picture cannot leave the
    // old pointer standing.
    background = nullptr;
    dialog->page->ReadBackgroundImage(background);
    EXPECT_EQ(background, nullptr);
    delete background;
}

TEST_F(TextFxMenus, WithTheOutListOpenItsButtonStaysLitAndTheFadeBoxDims)
{
    Click(dialog->outSelect);
    ASSERT_TRUE(StyleMenuVisible(*dialog, kMenuFxOut));
    const CiRect f = dialog->outFade->LocalToKelvoDesktop(dialog->outFade->LocalLocation());
    // The pointer rests on the fade box, which would normally light it. While the out list is open
    // the box must stay dim all the same and the list's button lit.
    Move((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    Beat();
    EXPECT_GT(Opacity(dialog->outSelect), 0.5f);
    EXPECT_LT(Opacity(dialog->outFade), 0.5f);
    dialog->RunStyleMenu(kMenuNone, nullptr);
    Beat();
    Beat();
    EXPECT_GT(Opacity(dialog->outFade), 0.5f) << "closed: the pointer lights the box";
}

TEST_F(TextFxMenus, TheDiceStopWhenNoEffectCanBeRolled)
{
    // A manager with no animations installed: nothing to roll, and the dice come back.
    CAnimMgr *kept = GetAnimMgr();
    CAnimMgr none;
    SetAnimMgr(&none);
    const long code = dialog->RollDice();
    // The usual manager goes back before anything is checked, because none is a local and must not
    // stay installed after the test.
    SetAnimMgr(kept);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(TextElements().empty()) << "no sample is left";
}

} // namespace
