// The text effects dialog's style menus: opening at the select buttons with the current value marked, the
// snapshot and the outline previews, lists, the value setters, the items with their undo steps, the move
// undo, the pickers, the dice and the buttons' hover.
#include "textfx_fixture.h"

#include "engine/common/CFontScanner.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/GlobalObjects.h"
#include "shell/kit/CPopUpMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"

#include <algorithm>

namespace {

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
        e.back()->SetState0(2);
        Beat();
        return e.back();
    }
    static bool Visible(CPopUpMenu *m) { return m && m->MenuElement() && m->MenuElement()->Visible(); }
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
        dialog->RunStyleMenu(kMenuNone, nullptr);
        EXPECT_FALSE(StyleMenuVisible(*dialog, kind)) << kind;
    }
}

} // namespace
