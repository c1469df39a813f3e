// The player's application object: starts full screen, opens one stand-alone show and plays it.
#pragma once

#include "player/CHostKelvoApp.h"

#include <string>

class CPointerHider;
class CTimer;

namespace player {

class CSideShow : public CHostKelvoApp {
public:
    // Name, the three fixed pool sizes, instance, 0, icon 101, a zero byte.
    static CPlatformParms PlatformParms(void *instance = nullptr);

    explicit CSideShow(const CPlatformParms &parms);
    ~CSideShow() override;

    void RunBegin() override;
    void RunEnd() override;
    // Idles 100 ms a pass while the player is in the background or minimised.
    void Process() override;
    long DispatchKeyDown(CKeyEvent &key) override;

    CTimer *KeyTimer() { return keyTimer_; }

private:
    long CreateManagers();

    CPointerHider *pointerHider_ = nullptr;
    CTimer *keyTimer_ = nullptr;
};

// The show's spec from the program's command line: one leading '"' skipped, the text cut at the next '"';
// a relative path is taken in the working folder. Null for a text of 4 characters or fewer, or one too
// long for a spec.
CFileSp *ShowSpecFromCommandLine(const std::string &commandLine);

// The player's answer to the picture readers (SetDecodeCancelCheck, from RunBegin to RunEnd): a picture
// decoding on the main thread (the first page, the splash) stops while Esc is held or waits in the queue,
// where the program then sees it and ends as it always does; the loader's decodes are bounded by the
// picture limits instead.
bool EscapeStopsDecoding();

inline constexpr const char *kMissingShowText = "Could not open the dragged file.";

}  // namespace player
