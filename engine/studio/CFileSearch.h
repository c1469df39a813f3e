// Lists the files of one folder whose extension is wanted (and, optionally, whose base name is given).
//
// The folder is listed without changing the working directory, sub-folders are neither entered nor
// listed, and results are appended to the caller's table after what it already holds. Main thread.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/CSpoolDynTable.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

class CFileSearch : public CBaseObject {
public:
    static constexpr size_t kWantedBytes = 256;
    // Longest path a found file may have: sound records keep no more.
    static constexpr size_t kMaxPath = 259;

    CFileSearch(CSpoolDynTable<CFileSp> *results, const char *extension);
    ~CFileSearch() override;
    CFileSearch(const CFileSearch &) = delete;
    CFileSearch &operator=(const CFileSearch &) = delete;

    // 0, or 9 when the extension table cannot take it.
    long AddExtension(const char *extension);
    // The code of the text's first four characters is one of the wanted extensions.
    uint8_t HasExtension(const char *text) const;

    // 0; 6 for a folder that cannot be listed; 9 when the results table cannot take a file (what was
    // found until then stays). A cancel (Esc held) gives 0 with nothing listed. Also left in err_.
    long Search(const CFileSp &folder, const char *wanted);
    long WalkFolder(const std::string &path);

    // ".wav" and ".WAV" give the same code: the first four bytes, upper-cased, in memory order.
    static int32_t ExtensionCode(const char *text);

private:
    CSpoolDynTable<int32_t> *extensions_ = nullptr;
    char wantedName_[kWantedBytes] = {};
    CSpoolDynTable<CFileSp> *results_;
    uint8_t matchName_ = 0;
};

// Storage procedure of the extension table.
long ExtensionTableStorage(CSpoolTable *table, long message, void *data);
