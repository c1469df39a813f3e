/*
 * Builds the CD sub-menu and turns its rows into calls on the CD controller. The constructor gives
 * the command rows a command number and this menu as owner; RebuildTracks fills a second list
 * whose rows carry track numbers instead. Both callbacks find their way from the chosen row back
 * to the menu through the item data, ask the controller whether the disc can do it, pass the
 * command on and close the main menu. A constructor that stops early leaves valid at 0.
 */
#include "collect/CCDMenu.h"

#include "engine/common/CCDController.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CTxElement.h"
#include "shell/kit/AppString.h"
#include "collect/CMainMenu.h"
#include "shell/kit/CPopUpScrollMenu.h"
#include "shell/kit/MenuServices.h"
#include "shell/kit/ResourceHelpers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr long kTrackStringNumber = 82;

// Gives null for a row without data, for an owner that is no CD menu and for a menu that is not
// live, so callers need only the one test.
CCDMenu *MenuOf(CElement *item)
{
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    auto *menu = data ? dynamic_cast<CCDMenu *>(data->ownerObject) : nullptr;
    return CPopUpMenu::IsLive(menu) ? menu : nullptr;
}

void CloseMainMenu()
{
    if (CMainMenu *main = TheMainMenu; main && CPopUpMenu::IsLive(main)) main->SetOpen(0, 1);
}

// True when the format holds one %d, %i or %u (flags and width allowed) besides any "%%".
bool OneIntegerFormat(const char *format)
{
    // FormatTrackLabel passes exactly one int, so any other format would make snprintf read an
    // argument that is absent or of another type. "Track %d" and "%02d%%" pass; "%s", "%ld" and
    // "%d of %d" do not.
    int conversions = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ 0#", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        // A lone % at the end of the text stops here on the terminating zero, so the loop never
        // steps past it.
        if (*p != 'd' && *p != 'i' && *p != 'u') return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

std::string FormatTrackLabel(const char *format, long number)
{
    char text[256];
    // The number is narrowed to int because the accepted conversions read an int. A label longer
    // than 255 characters is cut.
    if (format && OneIntegerFormat(format)) std::snprintf(text, sizeof text, format, int(number));
    else std::snprintf(text, sizeof text, "%ld", number);
    return text;
}

CCDMenu::CCDMenu(CResourceEnv *env, CElement *owner, long priority) : CPopUpMenu(owner, priority)
{
    cdController = MenuCalls::CDController();
    if (!valid) return;
    // Cleared until the last line of the constructor, so each early return leaves a menu that
    // reports itself unusable.
    valid = 0;
    resEnv = env;
    if (LoadTextTemplates("menuTopText", "menuMiddleText", "menuTopHotKey", "menuMiddleHotKey")) return;
    subMenuHOffset = -30;
    subMenuVOffset = -6;
    minimumWidth = 149;
    normalOpacity = 0.5f;
    hiliteOpacity = 1.0f;
    SetNormalColor(0xFFFFFF);
    SetHiliteColor(0xD9D9D9);
    extraWidth = 18;
    CIxText texts(env, "CD Menu Strings", -1);
    if (!texts.IsValid()) return;
    for (int32_t i = 0; i < texts.Count(); ++i) {
        const char *text = texts.Text(i);
        hotKeyTemplate = nullptr;
        CElement *row;
        if (i == 0) {
            itemTemplate = titleTextTemplate;
            row = AddItem("Clear Menu Top Container", text, nullptr, 1);
        } else if (*text) {
            itemTemplate = itemTextTemplate;
            row = AddItem("Clear Menu Middle Container", text, nullptr, 1);
        } else {
            // An empty string in the set stands for a dividing bevel, which has no text and takes
            // no choice.
            row = AddItem("Clear Menu Bevel Container", nullptr, nullptr, 0);
        }
        if (!row) {
            FreeTextTemplates();
            return;
        }
    }
    // Matched to the rows by position, so the order must follow that of the string set. The
    // numbers are not consecutive: row 1 sends kPause, which is 3.
    const long commands[] = {kPlay, kPause, kNext, kPrevious, kStop};
    for (long i = 0; i < 5 && i < ItemCount(); ++i) {
        SetItemChooseCallback(i, OnCDCommand, 0);
        SetItemOwner(i, this);
        SetItemCommand(i, commands[i]);
    }
    FreeTextTemplates();
    valid = 1;
}

CCDMenu::~CCDMenu()
{
    // The track list is owned by this menu; deleting null is fine when no disc ever needed one.
    delete trackList;
    trackList = nullptr;
}

void CCDMenu::SetOpen(uint8_t open_, uint8_t force) { CPopUpMenu::SetOpen(open_, force); }

void CCDMenu::RebuildTracks()
{
    CCDController *cd = cdController;
    if (!cd || !cd->IsOpen()) return;
    long n = cd->AudioTrackCount();
    trackCount = n;
    std::vector<long> tracks;
    // Tracks count from 1. A disc with data on track 1 and audio on 2 to 4 gives the list 2, 3, 4,
    // so its first row plays track 2.
    for (long t = 1, total = cd->TrackCount(); t <= total; ++t)
        if (cd->IsAudioTrack(t)) tracks.push_back(t);
    // Rows carry track numbers, so a disc with as many tracks laid out otherwise is rebuilt too.
    if (n == knownTrackCount && tracks == knownTracks) return;
    if (n > 0) {
        if (!trackList) {
            // Made when the first audio disc turns up and kept; later discs only clear and refill
            // it.
            trackList = new CPopUpScrollMenu(menuElement, 4096, resEnv, 90, "Clear Menu Middle Container Sm",
                                             "Clear Menu Middle Container Sm", "Clear Menu Middle Container",
                                             "Clear Menu Middle Container", "Clear Menu Bottom Container",
                                             "up arrow white", "down arrow white");
            if (CPopUpMenu *rows = trackList->ListMenu()) {
                rows->SetNormalColor(0xFFFFFF);
                rows->normalOpacity = 0.4f;
                rows->SetHiliteColor(0xFFFFFF);
                rows->hiliteOpacity = 0.8f;
                rows->minimumWidth = 149;
            }
        }
        if (!trackList->IsValid()) return;
        trackList->Clear();
        // Four rows fit without scrolling; a fifth turns it on.
        trackList->scrolling = n > 4 ? 1 : 0;
        std::unique_ptr<CTxElement> textTemplate(NewTextElementFromRes("menuMiddleText", resEnv));
        std::string format = AppStringCopy(kTrackStringNumber, "%d");
        CPopUpMenu *rows = trackList->ListMenu();
        for (long t : tracks) {
            std::string label = FormatTrackLabel(format.c_str(), t);
            trackList->AddItem(textTemplate.get(), textTemplate.get(), label.c_str(), 18);
            // The row just added is the last one, and its callback, owner and command are set by
            // that index.
            long row = rows->ItemCount() - 1;
            rows->SetItemChooseCallback(row, OnCDTrackChosen, 0);
            rows->SetItemOwner(row, this);
            rows->SetItemCommand(row, t);
        }
        trackList->Layout(1);
        trackList->SetKeepVisible(1);
        trackList->SetOpen(1, 0);
        Layout();
    }
    // Recorded only after the rows are built, so the early return above leaves the old values in
    // place.
    knownTrackCount = n;
    knownTracks = tracks;
}

long OnCDCommand(CElement *item)
{
    CCDMenu *menu = MenuOf(item);
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!menu || !data) return 0;
    CCDController *cd = menu->cdController;
    // With no audio on the disc the command is dropped and the main menu stays open.
    if (!cd || !cd->HasAudioTracks()) return 0;
    switch (data->command) {
    case CCDMenu::kPlay: cd->Play(); break;
    case CCDMenu::kPause: cd->Pause(); break;
    case CCDMenu::kNext: cd->NextTrack(); break;
    case CCDMenu::kPrevious: cd->PreviousTrack(); break;
    case CCDMenu::kStop: cd->Stop(); break;
    default: break;
    }
    CloseMainMenu();
    return 0;
}

long OnCDTrackChosen(CElement *item)
{
    CCDMenu *menu = MenuOf(item);
    CMenuItemData *data = CPopUpMenu::GetItemData(item);
    if (!menu || !data) return 0;
    CCDController *cd = menu->cdController;
    // The disc may have been taken out or changed since the rows were built, so the track is
    // checked against the disc now in the drive.
    if (!cd || !cd->MediaPresent() || !cd->IsAudioTrack(long(data->command))) return 0;
    cd->PlayFrom(long(data->command));
    CloseMainMenu();
    return 0;
}
