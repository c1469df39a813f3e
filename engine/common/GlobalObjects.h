// The program-wide engine objects of the authoring program and the open show file, behind accessors.
//
// Each is null before it is made and after it is deleted. Room set-up hands the managers over with the
// setters and deletes them itself at tear-down; the open show file is replaced and closed here. Main thread.
#pragma once

#include "kelvo/io/CFileSp.h"

class CAnimMgr;
class CElement;
class CFontScanner;
class CImTransMgr;
class CSavedFile;

CElement *GetTopBorder();
CFontScanner *GetFontScanner();
CImTransMgr *GetImTransMgr();
CAnimMgr *GetAnimMgr();
CSavedFile *GetSavedFile();

// Room set-up stores what it made (null when it deletes them).
void SetTopBorder(CElement *element);
void SetFontScanner(CFontScanner *scanner);
void SetImTransMgr(CImTransMgr *manager);
void SetAnimMgr(CAnimMgr *manager);

// Deletes the open show file, then opens the file spec for writing (created when missing); 9 when no object
// can be made. Whether the new file is usable is its own state.
long OpenSavedFile(const CFileSp &spec, const char *creator, const char *type);
// The same with a read-only opening of an existing file; the object stays even when the file cannot open.
long OpenSavedFileSpec(const CFileSp &spec);
// Deletes the open show file when there is one.
void CloseSavedFile();
