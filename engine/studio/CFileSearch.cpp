/*
 * Matches the entries of a listed folder against a table of four-byte extension codes and appends
 * the hits to a results table that stays the caller's. Search prepares the upper-cased base name
 * and the flag that turns name matching on, then runs WalkFolder, which reads both; WalkFolder
 * called directly therefore works with what the last Search left. Each table is held while it is
 * read or appended to.
 */
#include "engine/studio/CFileSearch.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/core/CSpoolMem.h"
#include "os/CFolderWalk.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kEscape = 27;

char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool UserCancelling()
{
    // Without an application object the Escape key itself is asked.
    CAppl *app = CAppl::Appl();
    return app ? app->UserCancelDown() : CPlatform::IsKeyDown(kEscape);
}

} // namespace

long ExtensionTableStorage(CSpoolTable *table, long message, void *data)
{
    return CSpoolTable::StandardStorage(table, message, data, sizeof(int32_t));
}

int32_t CFileSearch::ExtensionCode(const char *text)
{
    char bytes[4] = {};
    // Shorter text leaves zero bytes at the end, so ".ai" becomes '.', 'A', 'I', 0, and null text
    // gives code 0.
    for (size_t i = 0; i < 4 && text && text[i]; ++i) bytes[i] = Upper(text[i]);
    int32_t code;
    std::memcpy(&code, bytes, sizeof code);
    return code;
}

CFileSearch::CFileSearch(CSpoolDynTable<CFileSp> *results, const char *extension) : results_(results)
{
    extensions_ = new (std::nothrow)
        CSpoolDynTable<int32_t>(CAppl::SpoolEnv(), 4, 4, 1.0f, nullptr, 0x3fffffff, ExtensionTableStorage);
    if (extensions_ && extensions_->IsValid()) {
        AddExtension(extension);
        valid = 1;
    }
}

CFileSearch::~CFileSearch() { delete extensions_; }

long CFileSearch::AddExtension(const char *extension)
{
    if (!extensions_) return kErrMemory;
    CHolder hold(extensions_);
    if (!hold || !extensions_->Append(ExtensionCode(extension))) return kErrMemory;
    return kNoErr;
}

uint8_t CFileSearch::HasExtension(const char *text) const
{
    if (!extensions_) return 0;
    CHolder hold(extensions_);
    if (!hold) return 0;
    int32_t code = ExtensionCode(text);
    for (size_t i = 0; i < extensions_->Count(); ++i)
        if ((*extensions_)[i] == code) return 1;
    return 0;
}

long CFileSearch::Search(const CFileSp &folder, const char *wanted)
{
    matchName_ = wanted != nullptr;
    size_t n = 0;
    // Stops at the first dot, as WalkFolder does with file names: "Rain.wav" is kept as "RAIN".
    for (; wanted && n < kWantedBytes - 1 && wanted[n] && wanted[n] != '.'; ++n) wantedName_[n] = Upper(wanted[n]);
    wantedName_[n] = 0;
    err_ = WalkFolder(folder.PosixPath());
    return err_;
}

long CFileSearch::WalkFolder(const std::string &path)
{
    if (UserCancelling()) return kNoErr;
    std::vector<FolderEntry> entries;
    if (CFolderWalk::List(path, entries) != kNoErr) return kErrNothing;
    for (const FolderEntry &entry : entries) {
        // Never a folder, whatever its name or other attributes: "x.wav" may be a folder.
        if (entry.IsFolder()) continue;
        const std::string &name = entry.name;
        size_t dot = name.find('.');
        // The base name ends at the first dot, but the extension is the last four characters:
        // "a.b.wav" has base "a" and extension ".wav". Requiring three characters after the first
        // dot keeps those four from reaching back before it.
        if (dot == std::string::npos || name.size() < dot + 4) continue;
        if (!HasExtension(name.c_str() + name.size() - 4)) continue;
        if (matchName_) {
            // Cut to the same limit as wantedName_, so an overlong base name is compared by its
            // first 255 characters. Comparing lengths first keeps "RAIN" from matching
            // "rainbow.wav".
            size_t length = std::min(dot, kWantedBytes - 1);
            if (std::strlen(wantedName_) != length) continue;
            bool same = true;
            for (size_t i = 0; i < length && same; ++i) same = Upper(name[i]) == wantedName_[i];
            if (!same) continue;
        }
        std::string full = CFolderWalk::Join(path, name);
        // A path a sound record cannot keep would come back cut into another file's name.
        if (full.size() > kMaxPath) continue;
        CFileSp spec;
        if (spec.Set(full, 0, 0) != kNoErr) continue;
        CHolder hold(results_);
        if (!hold || !results_->Append(spec)) return kErrMemory;
    }
    return kNoErr;
}
