#include "shell/RoomServices.h"

#include "collect/CNanoFilmstrip.h"
#include "collect/CollectSeams.h"
#include "collect/PlayFromSequence.h"
#include "engine/CLayoutPage.h"
#include "engine/CSeqElement.h"
#include "engine/CShow.h"
#include "engine/EngineMessages.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "shell/AppString.h"
#include "shell/CAskTablet.h"
#include "shell/COrnashow.h"
#include "shell/CTempFileTable.h"
#include "shell/CUITrans.h"
#include "shell/MainCanvasAccess.h"
#include "shell/MenuServices.h"
#include "shell/RoomSystem.h"
#include "shell/SequenceFile.h"

namespace {

const char *AppStringOrNull(long n) { return AppString(n); }

long DialogModeNow() { return MenuCalls::DialogMode(); }

void Show(CElement *element, const char *name, float seconds) { ShowWithTransition(element, name, seconds); }
void Hide(CElement *element, const char *name, float seconds) { HideWithTransition(element, name, seconds); }

void RecordTempFile(const CFileSp &spec)
{
    if (COrnashow *app = COrnashow::Ornashow())
        if (app->TempFiles()) AddTempFile(app->TempFiles(), spec);
}

void TellText(const std::string &text) { TellOnAskTablet(text.c_str()); }
void TellChars(const char *text) { TellOnAskTablet(text); }

long LocateSound(CFileSp &spec, bool ask)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? SequenceFile::LocateSoundFile(*strip, spec, ask ? 1 : 0) : kErrFileNotFound;
}

void MarkSequenceChanged()
{
    if (CNanoFilmstrip *strip = NanoFilmstrip()) strip->changed = 1;
}

long TempPageSpec(CFileSp &spec)
{
    CNanoFilmstrip *strip = NanoFilmstrip();
    return strip ? SequenceFile::MakeTempPageSpec(*strip, spec) : CFile::MakeTemporarySpec(spec);
}

long AskAboutMissing(const char *text, const char *act, const char *dontAct, const char *cancel)
{
    return AskTabletChoice(text, act, dontAct, cancel);
}

bool StringsPresent() { return AppStringSource() != nullptr; }

} // namespace

void InstallEngineServices()
{
    CSeqElementServices slides;
    slides.askTablet = TellText;
    slides.locateSoundFile = LocateSound;
    slides.sequenceChanged = MarkSequenceChanged;
    SetSeqElementServices(slides);

    CLayoutPageServices pages;
    pages.makeTempPageSpec = TempPageSpec;
    pages.recordTempFile = RecordTempFile;
    pages.tell = TellChars;
    SetLayoutPageServices(pages);

    CShowServices show;
    show.askChoice = AskAboutMissing;
    show.stringsPresent = StringsPresent;
    show.makeLayoutPage = MakeShowLayoutPage;
    SetShowServices(show);
}

void InstallRoomServices()
{
    EngineMessages::SetTextProc(AppStringCopy);
    InstallEngineServices();

    CCollectServices collect = CollectServices();
    collect.undoRecord = UndoRecord;
    collect.appString = AppStringOrNull;
    collect.dialogMode = DialogModeNow;
    collect.showWithTransition = Show;
    collect.hideWithTransition = Hide;
    collect.recordTempFile = RecordTempFile;
    SetCollectServices(collect);

    CMenuServices menus = MenuServices();
    menus.currentRoom = CurrentRoom;
    menus.requestRoom = RequestRoom;
    SetMenuServices(menus);

    CPlayShowServices play;
    play.mainCanvas = KitMainCanvas;
    play.currentRoom = CurrentRoom;
    SetPlayShowServices(play);
}
