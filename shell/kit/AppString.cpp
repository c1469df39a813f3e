#include "shell/kit/AppString.h"

#include "engine/common/CSavedFile.h"

#include "kelvo/ui/CIxText.h"

#include <atomic>
#include <cstring>

namespace {
char buffer[kAppStringBytes];
std::atomic<CIxText *> source{nullptr};
}

void SetAppStringSource(CIxText *strings) { source = strings; }
CIxText *AppStringSource() { return source; }

char *AppString(long n)
{
    CIxText *strings = source;
    if (!strings)
        return nullptr;
    // A number the set does not hold is a missing text, not an empty one.
    if (n < 0 || n >= strings->Count())
        return nullptr;
    CHolder held(strings);
    if (!held.IsHeld())
        return nullptr;
    const char *text = strings->Text(static_cast<int32_t>(n));
    size_t length = text ? std::strlen(text) : 0;
    if (length > kAppStringBytes - 1)
        length = kAppStringBytes - 1;
    std::memcpy(buffer, text ? text : "", length);
    buffer[length] = 0;
    return buffer;
}

std::string AppStringCopy(long n, const char *fallback)
{
    const char *text = AppString(n);
    return text && *text ? std::string(text) : std::string(fallback ? fallback : "");
}

namespace {
// The show file's missing-source message takes its texts from the application's strings.
const bool savedFileTextsWired =
    (CSavedFile::SetTextProc([](long n, const char *fallback) { return AppStringCopy(n, fallback); }), true);
} // namespace
