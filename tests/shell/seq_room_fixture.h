// The program in-process (rooms_fixture.h) with the five kinds of files dropped, which makes five piled,
// selected pebbles, and the seq room entered; presses and keys go through the framework's dispatch.
#pragma once

#include "drop_files.h"
#include "rooms_fixture.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CPebbleInfo.h"
#include "collect/CPebbleNet.h"
#include "collect/CPebbleSizer.h"
#include "collect/CPebbleSysOps.h"
#include "collect/CSeqRoom.h"
#include "collect/CSortRoomLeftPanel.h"
#include "collect/CSortRoomRightPanel.h"
#include "collect/PebbleGlobals.h"
#include "kelvo/app/CWindowsMessage.h"
#include "kelvo/ui/CTxElement.h"

#include <vector>

class SeqRoomFixture : public RoomsFixture {
protected:
    void SetUp() override
    {
        RoomsFixture::SetUp();
        files = dropfiles::WriteFive(state_ / "five");
        ASSERT_EQ(files.size(), 5u);
        Drop(files);
        ASSERT_EQ(Pebbles().size(), 5u);
        // The pile where an earlier start in this process may have put it elsewhere: clear of the panels
        // and the strip.
        CiRect pile;
        for (CImElement *p : Pebbles()) pile.Union(p->Location());
        for (CImElement *p : Pebbles()) Shift(p, 160 - pile.left, 140 - pile.top);
        GoTo(1);
        ASSERT_EQ(CurrentRoom(), 1);
        ASSERT_TRUE(SeqRoomSetUpDone());
        // Far from every panel, so that nothing is lit.
        Move(400, 300);
        Beat(300);
    }
    void Drop(const std::vector<std::string> &paths)
    {
        CDropData data;
        data.files = paths;
        CWindowsMessage m;
        m.message = kMsgDropFiles;
        m.drop = &data;
        app->DispatchWindowsMessage(m);
        Beat();
    }
    static std::vector<CImElement *> Pebbles()
    {
        std::vector<CImElement *> out;
        for (CElement *e : PebbleSurfaceElement()->Children())
            if (CImElement *p = AsPebble(e)) out.push_back(p);
        return out;
    }
    // The pebble moved by (dx, dy) on the surface.
    static void Shift(CElement *pebble, int32_t dx, int32_t dy)
    {
        const CiRect r = pebble->Location();
        OffsetPebblePosition(pebble, 0, 0, r.left + dx, r.top + dy, 1);
    }
    static intptr_t Selected() { return PebbleSurfaceElement()->UserData(3); }
    static long Slides() { return NanoFilmstrip()->CountUsedSlides(); }
    static intptr_t HomeMode() { return PebbleHomeElement()->UserData(0); }
    // A press and release at the element's local point, dispatched.
    void Press(CElement *element, C2iVector local)
    {
        const C2iVector at = element->LocalToKelvoDesktop(local);
        Off().InjectButton(at.x, at.y, 1, true);
        Off().InjectButton(at.x, at.y, 1, false);
        Beat();
    }
    void PressMiddle(CElement *element)
    {
        const CiRect r = element->LocalLocation();
        Press(element, C2iVector{r.Width() / 2, r.Height() / 2});
    }
    // The pointer over the element's local point (a heartbeat follows).
    void Hover(CElement *element, C2iVector local)
    {
        const C2iVector at = element->LocalToKelvoDesktop(local);
        Move(at.x, at.y);
    }
    // A typed character; with option it comes as WM_SYSCHAR.
    void Type(uint8_t ch, bool option = false)
    {
        const int32_t vk = ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
        Off().InjectKey(vk, ch, false, false, option);
        Beat();
    }
    // A key-down with no character after it.
    void KeyDownOnly(int32_t vk, uint8_t ch)
    {
        BackendEvent e;
        e.kind = BackendEvent::Kind::KeyDown;
        e.vk = vk;
        e.ch = ch;
        Off().Inject(e);
        e.kind = BackendEvent::Kind::KeyUp;
        Off().Inject(e);
        Beat();
    }
    void Option(bool held) { Off().SetKeyHeld(kVkMenu, held); }
    void Command(bool held) { Off().SetKeyHeld(kVkControl, held); }
    static CSortRoomLeftPanel &Sort() { return *SortPanel(); }
    static CSortRoomRightPanel &Select() { return *SelectionPanel(); }
    static std::string StripText() { return TextOf(Select().Strip())->TxText(); }

    std::vector<std::string> files;
};
