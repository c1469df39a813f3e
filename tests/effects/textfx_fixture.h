// The text effects dialog in the running program: the animate room shown, the dialog made and bound, a
// scratch folder, slides of the sequence strip with pictures and pages, typing and pressing.
#pragma once

#include "../shell/rooms_fixture.h"
#include "web_fixture.h"

#include "engine/common/CImArchive.h"
#include "kelvo/core/CMemBlock.h"

#include "collect/CNanoFilmstrip.h"
#include "effects/CTextFxDlg.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CTxElem.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CTeCanvas.h"
#include "kelvo/ui/CTxElement.h"
#include "pixwell/CImLink.h"
#include "shell/kit/CAskTablet.h"
#include "shell/kit/CUITrans.h"
#include "shell/kit/CUndoData.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TextFxFixture : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        // The dialog's fades are the interface transitions' own tests; here they would only take time.
        keepTransitions = UITransitionsOn;
        UITransitionsOn = 0;
        // Messages come as notifications, so that no test waits for a click on the ask tablet.
        ClearAskTablet();
        dir = webtest::ScratchFolder("textfx");
        GoTo(kAnimateRoom);
        dialog = new CTextFxDlg();
        ASSERT_TRUE(dialog->IsValid());
        ASSERT_EQ(dialog->Init(nullptr, nullptr), 0);
    }
    void TearDown() override
    {
        delete dialog;
        dialog = nullptr;
        RoomsFixture::TearDown();
        UITransitionsOn = keepTransitions;
        std::filesystem::remove_all(dir);
    }

    static CNanoFilmstrip *Strip() { return NanoFilmstrip(); }
    static CSeqElement *Slide(long i) { return Strip() ? Strip()->SlideAt(i) : nullptr; }
    // A picture file in the scratch folder, linked to slide i.
    CImLink *PictureSlide(long i, int32_t w, int32_t h, uint32_t rgb, const std::string &leaf = "p.jpg")
    {
        const auto path = dir / leaf;
        webtest::WriteJpeg(path, w, h, rgb);
        CSeqElement *slide = Slide(i);
        EXPECT_NE(slide, nullptr);
        if (!slide) return nullptr;
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(slide->link, CFileSp(path.string())), 0);
        slide->LoadImage();
        return slide->link;
    }
    void Current(long i)
    {
        Strip()->SetCurrentIndex(i);
        Beat();
    }
    // Opens the dialog over the current slide and lets it settle.
    long Open()
    {
        const long code = dialog->Open();
        Beat();
        return code;
    }
    void Type(const std::string &text)
    {
        Off().InjectText(text);
        Beat();
        Beat();
    }
    void Press(int32_t vk, uint8_t ch = 0, bool shift = false, bool control = false, bool option = false)
    {
        Off().InjectKey(vk, ch, shift, control, option);
        Beat();
        Beat();
    }
    void Click(CElement *e)
    {
        const CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Move(x, y);
        Off().InjectButton(x, y, 1, true);
        Off().InjectButton(x, y, 1, false);
        Beat();
        Beat();
    }
    // Input that must arrive while a handler polls (a held button): fed as a script at the pumps. The
    // script never ends within the test, so it never asks the program to quit.
    void Script(const std::string &lines)
    {
        const auto path = dir / "input.vs";
        std::ofstream(path) << lines << "\nwait 3600000\n";
        Off().LoopStarted();
        std::string error;
        ASSERT_EQ(Off().LoadScript(path.string(), error), 0) << error;
        for (int i = 0; i < 40; ++i) Beat(10);
    }
    // The page's text elements, in layer order.
    std::vector<CElement *> TextElements() const
    {
        return dialog->pageLayer ? std::vector<CElement *>(dialog->pageLayer->Children()) : std::vector<CElement *>();
    }
    static std::string TextOf(CElement *e)
    {
        CTxElem *record = CTextFxDlg::RecordOf(e);
        if (!record || !record->text || !record->text->text) return "<none>";
        return reinterpret_cast<const char *>(record->text->text->Data());
    }
    // A page file of the texts (one a line, top to bottom) on the colour, with a grey background picture
    // when asked.
    CFileSp WritePage(const std::string &leaf, const std::vector<std::string> &texts, uint32_t colour = 0xFF204060u,
                      bool picture = false)
    {
        const CFileSp spec((dir / leaf).string());
        { CImArchive create(spec, 1, "VORN", "Oshp"); EXPECT_TRUE(create.IsValid()); }
        CLayoutPage page(colour, 640, 480);
        int32_t top = 40;
        for (const std::string &t : texts) {
            CMemBlock bytes(CMemPool::Data(), t.size() + 1);
            std::memcpy(bytes.Data(), t.c_str(), t.size() + 1);
            auto *string = new CAnimString(*dialog->style, bytes);
            EXPECT_EQ(string->Build(C2Vector{1.0f, 1.0f}, 1), kNoErr);
            page.AppendElement(new CTxElem("No Animation", CiRect(top, 100, top + 60, 500), string));
            top += 80;
        }
        if (picture) {
            CImage grey(640, 480);
            grey.SetIVs(CImVector(255, 128, 128, 128));
            EXPECT_EQ(page.SetBackgroundImage(&grey), kNoErr);
        }
        page.pageFile = spec;
        page.hasFile = 1;
        EXPECT_EQ(page.Save(), kNoErr);
        return spec;
    }
    // A page file linked to slide i.
    CImLink *PageSlide(long i, const std::string &leaf, const std::vector<std::string> &texts)
    {
        const CFileSp spec = WritePage(leaf, texts);
        CSeqElement *slide = Slide(i);
        EXPECT_EQ(GetImLinkMgr()->AcquireOne(slide->link, spec), 0);
        return slide->link;
    }
    static std::vector<uint8_t> Bytes(const CFileSp &spec)
    {
        std::ifstream in(spec.Text(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Every text of a page file, in order.
    static std::vector<std::string> PageTexts(const CFileSp &spec)
    {
        CLayoutPage page(0u, 640, 480);
        std::vector<std::string> texts;
        if (page.LoadFromFile(spec, 1, "", 0.5f, 0, 0)) return {"<unreadable>"};
        for (long i = 0; i < page.ElementCount(); ++i) {
            auto *record = dynamic_cast<CTxElem *>(page.GetElement(i));
            texts.push_back(record && record->text && record->text->text
                                ? reinterpret_cast<const char *>(record->text->text->Data())
                                : "<none>");
        }
        return texts;
    }

    std::filesystem::path dir;
    CTextFxDlg *dialog = nullptr;
    uint8_t keepTransitions = 1;
};
