// What the filmstrips ask of parts of the program built elsewhere: the shell and the effect rooms.
//
// The shell installs the services it has; each one left null does the least and says so once through
// CAppl::SaySeamOnce(name). Main thread only.
#pragma once

#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CImLink;
class CNanoFilmstrip;

struct CCollectServices {
    // Posts the animate room's page panel refresh as a deferred call.
    void (*postPanelRefresh)() = nullptr;
    // Reads a show file and inserts its slides at index. 0 or the reader's code.
    long (*insertShowFile)(CNanoFilmstrip &strip, const CFileSp &spec, long index) = nullptr;
    // Records a file that must be deleted when the program ends.
    void (*recordTempFile)(const CFileSp &spec) = nullptr;
};

void SetCollectServices(const CCollectServices &services);
const CCollectServices &CollectServices();

namespace CollectSeams {

void PostPanelRefresh();
long InsertShowFile(CNanoFilmstrip &strip, const CFileSp &spec, long index);
void RecordTempFile(const CFileSp &spec);

// How often the panel refresh was posted (tests).
long PanelRefreshCount();

} // namespace CollectSeams
