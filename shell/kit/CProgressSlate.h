// The progress slate: a message and a growing bar in the main canvas for work that lasts over a second.
#pragma once

#include "kelvo/core/KelvoEvents.h"

class CElement;
class CTxElement;

// Subscribes OnProgress to the top-level progress notifications with the "progress bar" element.
long SubscribeProgressSlate(CElement *progressBar);
long UnsubscribeProgressSlate(CElement *progressBar);
// The progress callback; subscriber is the "progress bar" element. 24 asks the work to cancel.
long OnProgress(void *subscriber, CCFEntryParms *parms, CCFEntryData *data);
// "pr message" below the slate; 14 when missing.
long FindProgressMessage(CElement *slate, CTxElement *&message);
