// The animate room's text effects dialog: one layout page over the current slide, whose text the user
// types into animated text elements, styles and previews, and commits as a ".shp" page the slide is
// relinked to, with one undo step.
//
// One object exists for the run; the animate room makes it, binds it once with Init and opens it with
// Open over the sequence strip's current slide. Done commits and closes, Cancel closes. Everything runs on
// the main thread, from element handlers and the heartbeat.
//
// Sections of the code: CTextFxDlg.cpp (object, binding, buttons), TextFxEntry.cpp (typing, keys, drawing,
// previews), TextFxElements.cpp (text elements and their style), TextFxPage.cpp (opening, loading,
// committing), TextFxLabels.cpp (value labels), TextFxSelection.cpp (selection and deletion),
// TextFxMenus.cpp (style menus, previews, value setters), TextFxHandlers.cpp (dice, pickers, alignment,
// position and font items, their undo, hover).
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CDynTable.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/core/KelvoEvents.h"
#include "kelvo/io/CFileSp.h"
#include "shell/kit/CFontSizeMenu.h"

#include <cstdint>
#include <vector>

class CAnimString;
struct CDragRecord;
class CCoElement;
class CDirectoryPalette;
class CElement;
class CFiveFavs;
class CImElement;
class CImLink;
class CImage;
class CLayoutPage;
class CMemBlock;
class CPopUpMenu;
struct SAnimRec;
class CPopUpScrollMenu;
class CResourceEnv;
class CSeqElement;
class CTeCanvas;
class CTextInfo;
class CTxElem;
class CTxElement;
class CUndoData;

// Undo kinds the dialog records.
enum : int32_t {
    kUndoStyleProperty = 3, kUndoFont = 5, kUndoAlignment = 7, kUndoElementDrag = 8, kUndoNudge = 9,
    kUndoPageLoad = 15, kUndoCut = 23, kUndoPaste = 25, kUndoPageCommit = 26, kUndoPosition = 28,
};

// The style menus' kinds (no menu has kind 10).
enum : int32_t {
    kMenuNone = 0, kMenuAlign = 1, kMenuFxIn = 2, kMenuFxOut = 3, kMenuFont = 4, kMenuSize = 5,
    kMenuLetterSpacing = 6, kMenuLineSpacing = 7, kMenuPosition = 8, kMenuShadow = 9, kMenuStyle = 11,
};

class CTextFxDlg : public CBaseObject, public CFontSizeOwner {
public:
    // Property codes of the style (SetProperty, UndoProperty).
    enum : long {
        kPropSize = 1, kPropColour, kPropShadow, kPropAlignment, kPropLetterSpacing, kPropLineSpacing,
        kPropFactor, kPropFont, kPropStyle1, kPropStyle2, kPropStyle3, kPropStyle4,
    };
    // A page file that cannot be written, and an undo that cannot restore its page.
    enum : long { kStrPageNotWritten = 37, kStrPageNotRestored = 149, kStrSizeUnit = 137 };
    static constexpr uint32_t kPageColour = 0xFF000000u;
    // Effect names are cut to this many characters at a blank in their labels.
    static constexpr long kEffectLabelChars = 15;

    CTextFxDlg();
    ~CTextFxDlg() override;
    CTextFxDlg(const CTextFxDlg &) = delete;
    CTextFxDlg &operator=(const CTextFxDlg &) = delete;

    // Binds the dialog's elements and makes its pieces. 0; 6 without an element system, 14 for a missing
    // element, or the failing step's code.
    long Init(CImage *tile, CFiveFavs *textDots);

    // ---- the page (TextFxPage.cpp)
    // Opens over the current slide. 0, 2 for a movie slide (the dialog stays closed), or an error.
    long Open();
    long OpenOnPage(CSeqElement *slide);
    long OpenOnImage(CSeqElement *slide);
    long OpenNewPage(CSeqElement *slide);
    // Null asks for the file. 0 (also when cancelled) or the read error; the old page then stays.
    long OpenPageFile(const CFileSp *spec);
    // Merges another page file's text (and with withBackground its picture). 0 also when cancelled or
    // unreadable; a failure midway puts the old text back.
    long LoadPage(const CFileSp *spec, uint8_t withBackground);
    long SetBackgroundImage(CImLink *link);
    long SetBackgroundColor(uint32_t colour);
    long CommitPage(CSeqElement *slide);
    long Done();
    long Cancel();
    long UndoPageEdit(CUndoData *record);
    long RenderPageImage(CImage *&out);
    long ShowCentralFrames(uint8_t show);
    void HideControls(uint8_t invalidate);
    void ShowControls(uint8_t invalidate);
    long CreateTextEditor();
    long MakeScratchImage();
    long FloatPicker();

    // ---- typing and drawing (TextFxEntry.cpp)
    long StartTextEntry();
    long CommitText();
    long RefreshEditedText();
    long BeginEditElement(CElement *element);
    long DoubleClickCheck(CElement *element, CElement **taken);
    long Key(CElement *element, CElement **taken, CKeyEvent &key);
    // Enter: the text being edited is committed, the selection dropped and the editor resumed for a new
    // text at the caret. Also what Enter typed into the running editor comes to.
    void CommitAndStartFresh();
    long DrawTextElement(CElement *element, long phase, CImage &image);
    void TintElementRect(CElement *element, CImage &image, uint32_t colour);
    long PreviewElementEffect(CElement *element, uint8_t playIn, uint8_t playOut, uint8_t redraw);
    long PlayPagePreview(uint8_t relayout, uint8_t playIn, uint8_t playOut);

    // ---- text elements (TextFxElements.cpp)
    long CreateAnimateElement(CTxElem *&out, const CTextInfo *style, const CMemBlock &text, const char *inName,
                              const char *outName, int32_t width, int32_t height, uint8_t show);
    long CreateElementForText(CTxElem *record, int32_t x, int32_t y, int32_t width, int32_t height);
    long FitElementToString(CAnimString *string, CTxElem *record, uint8_t keepAlignment, uint8_t redraw);
    long RelayoutElement(CTxElem *record, uint8_t redraw);
    long RelayoutAll(uint8_t redraw);
    long RelayoutSelected(uint8_t redraw);
    long SetProperty(CTxElem *record, long code);
    long SetPropertyOnSelected(long code);
    long UndoProperty(CTxElem *record, long code);
    long UndoPropertyOnSelected(long code);
    long SetEffectOnSelected(const char *name, uint8_t in);
    long PreviewEffect(CElement **out, const char *name, uint8_t in, uint8_t show);
    long DefaultEffectPlacement(CMemBlock &text, const char *name, float &x, float &y, int32_t &size,
                                float &letterSpacing, float &lineSpacing);
    long EffectQuote(CMemBlock &text, long n);
    long ResetStyle();

    // ---- the style menus, their opening and previews, the value setters (TextFxMenus.cpp)
    long BuildMenus();
    long CreateScrollMenu(CPopUpScrollMenu *&out);
    // Closes the open menu and opens menu kind at the button (kind 0 only closes).
    void RunStyleMenu(int32_t kind, CElement *button);
    long TakeMenuSnapshot();
    long RestoreMenuSnapshot() override;
    static void DrawOutline(CImage &image, int32_t top, int32_t left, int32_t bottom, int32_t right, uint32_t colour);
    long CollectScaledOutlines(CDynTable<CiRect> &table, float scale, uint8_t heightOnly) override;
    long CollectResizedOutlines(CDynTable<CiRect> &table, long value, uint8_t lineSpacing) override;
    long CollectSpacedOutlines(CDynTable<CiRect> &table, float letterSpacing) override;
    long SetFontSize(unsigned long points) override;
    long ScaleFontSizes(float percent) override;
    long SetLetterSpacing(unsigned long percent) override;
    long SetLineSpacing(unsigned long percent) override;
    long SetShadow(unsigned long percent) override;
    CImElement *PageElement() override { return central; }
    CImElement *PreviewSourceElement() override { return overlay; }
    // The menu a kind opens (for a list its inner menu), or null.
    CPopUpMenu *MenuOfKind(int32_t kind) const;
    // The select button that belongs to a menu kind, or null.
    CElement *ButtonOfKind(int32_t kind) const;
    // The first selected text element of the page, in the layer's order, or null.
    CElement *FirstSelected() const;
    // Style toggles: the flag of code (kPropStyle1, 3, 4) flips and goes to the selection.
    long ToggleStyle(long code);
    long EffectChosen(long displayIndex, uint8_t in);
    // The record's internal name, or "No Animation" for an empty one (or none).
    static void EffectInternalName(const SAnimRec *record, char (&name)[65]);

    // ---- the item handlers (TextFxHandlers.cpp)
    long RollDice();
    long RollDiceOnEdited();
    long PickBackgroundColor(CElement *pressed);
    long PickTextColor();
    long Align(int32_t alignment);
    long PositionSelection(long position);
    // Moves the rectangle, keeping its size, to position 0 .. 8 (reading order) of the central picture
    // or of a W x H one; any other position is the top left.
    void PlaceRect(CiRect &rect, long position) const;
    static void PlaceRectIn(CiRect &rect, long position, int32_t W, int32_t H);
    long FontChosen(long index);
    // The colour under a desktop point while a picker runs: the picker's own pixel inside it, else the
    // screen's. False when the point gives none (the colour then stays).
    bool ColourUnder(C2iVector desk, uint32_t &rgb) const;

    // ---- labels (TextFxLabels.cpp)
    long UpdateLabels();
    long AlignName(char *buffer, long n);
    long StyleName(char *buffer, long n);

    // ---- selection, clipboard and moves (TextFxSelection.cpp)
    long SelectElement(CElement *element, uint8_t select);
    long DeleteTextElement(CTxElem *record);
    long DeleteHiddenElements();
    long InvertSelection();
    // Arrow keys (37 left to 40 down): one step of the selection, 5 pixels with Option, else 1. With
    // recordPrevious the place before the step is what the move undo goes back to.
    long NudgeSelected(int32_t vk, uint8_t recordPrevious);
    long NudgeElement(CTxElem *record, int32_t vk, uint8_t recordPrevious);
    // The arrow key's whole step: recorded, then repeated while the key is held.
    long NudgeSelection(int32_t vk);
    // A copy of the record with a copy of its text and no element or animators. 0 or 9.
    long CopyTextElement(CTxElem *&out, CTxElem *source);
    long Copy();
    long Paste();
    // Hides the selected elements; they are the step's elements (what its redo hides again).
    long HideSelected();
    long DeleteSelected();
    long CutSelected();
    long UndoMoves();
    // Destroys the step's elements that are hidden, with their records (an undone paste).
    void DestroyHiddenStepElements();
    // ---- favourite pages (FavouritePages.cpp)
    // A press on a "text fx" dot while the dialog is open: store into an empty dot, merge a full one, empty
    // it with Option. 0.
    long FavouriteDotClick(CElement *dot, CElement **taken, C2iVector point);
    // Writes the edited page as favourite n; the dot is marked only once the file is in place. 0.
    long SaveFavouritePage(long n);

    // Test hook: while >= 0, the number of text copies that still succeed; the next one fails with 9.
    static inline long copiesBeforeFailure = -1;

    // The record a page text element carries in user data 1, or null.
    static CTxElem *RecordOf(CElement *element);

    // Fields (elements are the tree's, not owned).
    CElement *pageLayer = nullptr;       // "central imel pebbles": one child per text element
    CTeCanvas *editor = nullptr;         // owned
    uint8_t keysToDialog = 0;
    CFiveFavs *textDots = nullptr;
    CImage *tile = nullptr;
    CImage *scratch = nullptr;           // owned
    CElement *root = nullptr;            // "text fx dialog"
    CElement *baseOk = nullptr, *baseCancel = nullptr;
    CElement *done = nullptr, *cancel = nullptr;
    CImElement *fullRes = nullptr;
    CElement *leftSilver = nullptr, *rightSilver = nullptr, *bottomSilver = nullptr, *topSilver = nullptr;
    CElement *rightPanel = nullptr;
    CElement *fontSelect = nullptr, *colourSelect = nullptr, *sizeSelect = nullptr, *styleSelect = nullptr,
             *spacingSelect = nullptr, *lineSpacingSelect = nullptr, *shadowSelect = nullptr,
             *positionSelect = nullptr, *alignSelect = nullptr;
    CTxElement *fontLabel = nullptr, *sizeLabel = nullptr, *styleLabel = nullptr, *spacingLabel = nullptr,
               *lineSpacingLabel = nullptr, *shadowLabel = nullptr, *positionLabel = nullptr, *alignLabel = nullptr;
    CCoElement *swatch = nullptr, *swatchSplit = nullptr;
    CImElement *inFade = nullptr, *outFade = nullptr;
    CElement *inSelect = nullptr, *outSelect = nullptr;
    CElement *bottomPanel = nullptr;
    CElement *backgroundColourButton = nullptr, *templatesButton = nullptr, *backgroundsButton = nullptr;
    CImElement *applyButton = nullptr;
    CElement *dice = nullptr, *picker = nullptr, *projector = nullptr;
    CLayoutPage *page = nullptr;         // owned; null while no page is open
    CTextInfo *style = nullptr;          // owned: the current style
    int32_t caretX = 0, caretY = 0;
    const uint32_t *colourPreview = nullptr;
    CFileSp pageBackup;
    CDynTable<CTxElem *> *clipboard = nullptr;   // owned, with the records it holds
    CElement *floater = nullptr;
    CImElement *central = nullptr;       // "central panel|central imel"
    CImElement *overlay = nullptr;       // "central imel overlay"
    CTxElement *inLabel = nullptr, *outLabel = nullptr;
    CImage *menuSnapshot = nullptr;      // owned
    // The style menus, owned.
    CPopUpMenu *alignMenu = nullptr, *locationMenu = nullptr, *styleMenu = nullptr;
    CPopUpScrollMenu *inList = nullptr, *outList = nullptr, *fontList = nullptr;
    CFontSizeMenu *sizeMenu = nullptr, *letterMenu = nullptr, *lineMenu = nullptr, *shadowMenu = nullptr;
    uint32_t livePickedColour = 0;       // what colourPreview points at while the text picker runs
    CDirectoryPalette *palette = nullptr;   // owned
    int32_t backgroundCategory = 0;       // the one the backgrounds button returns to
    // The elements the recorded delete, cut or paste step hid or added, taken when it was recorded.
    std::vector<CElement *> stepElements;

private:
    long FindElements(CElement *animateRoom, CElement *mapRoom);
    void InstallHandlers();
    void CloseDialog();
    // The page's elements go from the layer and the page is deleted.
    void CloseAfterPage();
    long CommitToFile(CSeqElement *slide, uint8_t &backedUp, uint8_t &inPlace, CImLink *&pageLink);
    void RestoreAfterFailedLoad(long loadedFrom);
    long AttachRecords(CDynTable<CTxElem *> &records);
    void ResetEffectLabels();
};

// The animate room's text effects button makes and binds the dialog on its first press (TextFxDialog then
// gives it) and opens it over the current slide. 0, 9 when it cannot be made, or Init's code; a dialog
// that fails is deleted, so the next press tries again.
long MakeTextEffectsDialog(CImage *tile, CFiveFavs *textDots);
// The room's tear-down: the dialog goes, with its editor, menus and page.
void DeleteTextEffectsDialog();

// What belongs to the dialog once for the program.
struct CTextFxGlobals {
    CTextFxDlg *dialog = nullptr;
    CElement *edited = nullptr;          // the page text element whose text is in the editor
    uint8_t startTyping = 0;
    CResourceEnv *editMenu = nullptr;    // "editmenu.dat", open while the dialog exists
    CElement *mapRoom = nullptr, *animateRoom = nullptr;
    CElement *lastPressed = nullptr;     // the double click's memory
    uint64_t lastPressTicks = 0;
    CPopUpMenu *menu = nullptr;          // the open style menu (a list's inner menu), or null
    int32_t menuKind = 0;                // the kind of the menu opened last
};
CTextFxGlobals &TextFx();
// The dialog while it exists and is valid, else null.
CTextFxDlg *TextFxDialog();

// The element callbacks every text element of the page carries.
long ElementButtonHook(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
long ElementRenderHook(CElement *element, long phase, CImage &image);
long ElementStateHook(CElement *element, uint8_t oldState);
// The menu of a kind is on the screen (a list by its outer menu).
bool StyleMenuVisible(const CTextFxDlg &dialog, int32_t kind);
// A press on a select button or its value label opens that button's menu.
long StyleMenuButtonPress(CElement *element, CElement **taken, C2iVector local, const CPlatformEvent &event);
// The style buttons' hover: lit under the pointer, the open menu's button lit while it is open.
long HoverPictureButton(CElement *button, C2iVector pointer);
long HoverTextButton(CElement *button, C2iVector pointer);
// The undo functions of the style handlers.
void UndoStyleProperty(CUndoData *record);
void UndoAlignment(CUndoData *record);
void UndoFont(CUndoData *record);
void UndoMoveStep(CUndoData *record);
// The undo record's functions of a load and a commit.
void UndoPageLoad(CUndoData *record);
void DiscardPageLoad(CUndoData *record);
void UndoPageCommit(CUndoData *record);
void DiscardPageCommit(CUndoData *record);
// The cut's discard: the hidden elements go with their records.
void PurgeHiddenElements(CUndoData *record);
// Undo and redo of a delete or cut, of a paste, and of a drag, nudge or position step.
void UndoDelete(CUndoData *record);
void UndoPaste(CUndoData *record);
void DiscardPaste(CUndoData *record);
// The page text layer's drop handler: the start of a drag records the move step, its end the new places.
long ElementDragHook(CElement *layer, CElement **dropElement, C2iVector point, CDragRecord &record);
// A press on a "text fx" favourite dot while the dialog is open.
long TextFavouriteDotHook(CElement *dot, CElement **taken, C2iVector local, const CPlatformEvent &event);
// The text editor's two notifications.
long TextEditorStateHook(CTeCanvas *editor, long note, void *data);
long TextEditorChangeHook(CTeCanvas *editor, long note, void *data);

// Writes the backup's text, colour and background picture into the slide's page file. 0, or the first
// failing code (the write's code after string 151 is shown).
long MergePageFile(const CFileSp &source, CSeqElement *slide);
