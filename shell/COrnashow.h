// The authoring program's application object: start-up and shut-down, quitting, the console keys, drops
// and files handed over by a second start, and what it owns (the prompt strings, the temporary-file
// table, the drag-and-drop receiver, the undo record).
#pragma once

#include "kelvo/io/CFileSp.h"
#include "shell/CDropImport.h"
#include "shell/CHostKelvoApp.h"
#include "shell/kit/CUndoData.h"

#include <string>
#include <vector>

class CDragNDrop;
class CIxText;
class CResourceEnv;
class CSingleInstance;
template <typename T> class CSpoolDynTable;

class COrnashow : public CHostKelvoApp {
public:
    static constexpr uint64_t kMinimumPhysicalMemory = 8388608;

    explicit COrnashow(const CPlatformParms &parms);
    ~COrnashow() override;

    void CreateEnvironments() override;
    void StartingExtras() override;
    void RunBegin() override;
    void RunEnd() override;
    void Stop() override;
    void Process() override;
    void Dispatch() override;
    bool UserCancelDown() override;
    void NotifyError(const char *text) override;
    long DispatchKeyDown(CKeyEvent &key) override;
    long DispatchWindowsMessage(CWindowsMessage &message) override;

    // Deletes every file of the temporary-file table that still exists, then the table.
    void DeleteTempFiles();

    // The command-line files, kept for the drag-and-drop receiver; and the channel a second start
    // hands its files over by, polled from the loop.
    void SetCommandLine(std::vector<std::string> files) { commandLine_ = std::move(files); }
    void SetSingleInstance(CSingleInstance *channel) { channel_ = channel; }

    CUndoData &Undo() { return undo_; }
    CIxText *PromptStrings() { return promptStrings_; }
    CDropImport &Drops() { return drops_; }
    // The drag-and-drop receiver, or null outside RunBegin .. RunEnd.
    CDragNDrop *DragNDrop() { return dragNDrop_; }
    CSpoolDynTable<CFileSp> *TempFiles() { return tempFiles_; }

    static COrnashow *Ornashow();
    // The framework's parameters for a machine with this much physical memory.
    static CPlatformParms PlatformParms(uint64_t physical);

private:
    void Fail(long code);
    void ReceiveHandedOverFiles();

    CDragNDrop *dragNDrop_ = nullptr;
    CSpoolDynTable<CFileSp> *tempFiles_ = nullptr;
    CResourceEnv *promptEnv_ = nullptr;
    CIxText *promptStrings_ = nullptr;
    CUndoData undo_;
    CDropImport drops_;
    std::vector<std::string> commandLine_;
    CSingleInstance *channel_ = nullptr;
};
