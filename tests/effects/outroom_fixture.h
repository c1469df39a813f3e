// The running rooms in the out room for the out room's tests: pictures in a scratch folder put on slots of
// the sequence, the file dialogs answered from a queue, and scripts of timed input for held buttons.
#pragma once

#include "../shell/rooms_fixture.h"

#include "collect/CMiniTv.h"
#include "collect/CNanoFilmstrip.h"
#include "effects/OutRoom.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/studio/CSeqElement.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/ui/CTxElement.h"
#include "os/CFileDialog.h"
#include "pixwell/CImLink.h"
#include "shell/kit/AppString.h"

#include <deque>
#include <fstream>
#include <string>
#include <vector>

class OutRoomFixture : public RoomsFixture {
protected:
    void SetUp() override
    {
        scratch = std::filesystem::temp_directory_path() / ("vorn-outroom-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        CFileDialog::SetResponder([this](const CFileDialogRequest &request) {
            requests.push_back(request);
            CFileDialogResult r;
            if (!answers.empty()) {
                r = answers.front();
                answers.pop_front();
            }
            return r;
        });
        RoomsFixture::SetUp();
        GoTo(kOutRoom);
        strip = NanoFilmstrip();
        ASSERT_NE(strip, nullptr);
        tv = GetOutRoomMiniTv();
        ASSERT_NE(tv, nullptr);
    }
    void TearDown() override
    {
        // A key a modal run ended on leaves its character and release queued; they are no one else's.
        CPlatform::FlushQueue();
        RoomsFixture::TearDown();
        CFileDialog::SetResponder(nullptr);
        std::filesystem::remove_all(scratch);
    }

    std::string Path(const std::string &leaf) const { return (scratch / leaf).string(); }
    // A picture of one colour (0xRRGGBB) as a PNG file in the scratch folder, on the slot's slide.
    void PutPicture(long slot, uint32_t rgb, int32_t w = 160, int32_t h = 120)
    {
        const std::string path = Path("slot" + std::to_string(slot) + ".png");
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | rgb);
        ASSERT_EQ(SavePng(path, px.data(), w, h, w * 4), 0);
        PutFile(slot, path);
    }
    void PutFile(long slot, const std::string &path)
    {
        CImLink *link = nullptr;
        ASSERT_EQ(GetImLinkMgr()->AcquireOne(link, CFileSp(path)), 0) << path;
        while (strip->SlotCount() <= slot) strip->InsertEmptySlides(8);
        ASSERT_NE(strip->SlideAt(slot), nullptr);
        strip->SlideAt(slot)->SetImageLink(link);
    }
    // The dialog's answer: a chosen path (with the filter chosen), or a cancel for an empty one.
    void Answer(const std::string &path, int filter = -1)
    {
        CFileDialogResult r;
        if (!path.empty()) {
            r.code = 0;
            r.path = path;
            r.folder = CFileDialog::FolderOf(path);
            r.filterIndex = filter;
        }
        answers.push_back(r);
    }
    // Input fed on the driven clock while the code under test polls; the script then holds, so it never
    // ends (and never asks the program to quit).
    void Script(const std::string &commands)
    {
        const std::string path = Path("input.vs");
        std::ofstream(path) << commands << "\nwait 100000000\n";
        std::string error;
        ASSERT_EQ(Off().LoadScript(path, error), 0) << error;
    }
    static C2iVector Centre(const CElement *e)
    {
        const CiRect r = e->LocalToKelvoDesktop(e->LocalLocation());
        return C2iVector{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(const CElement *e)
    {
        const C2iVector c = Centre(e);
        Off().InjectButton(c.x, c.y, 1, true);
        Off().InjectButton(c.x, c.y, 1, false);
        Beat();
    }
    // The colour at the middle of the mini TV's slide picture.
    uint32_t ShownColour() const
    {
        CImage *shown = tv->slidePicture->Image();
        return shown ? shown->At(shown->Width() / 2, shown->Height() / 2) & 0xFFFFFF : 0;
    }
    std::string Caption() const { return tv->caption->TxText(); }
    int Notified(long string) { return Count("notify", AppStringCopy(string)); }

    std::filesystem::path scratch;
    std::deque<CFileDialogResult> answers;
    std::vector<CFileDialogRequest> requests;
    CNanoFilmstrip *strip = nullptr;
    CMiniTv *tv = nullptr;
};
