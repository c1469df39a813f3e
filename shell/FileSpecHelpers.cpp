/*
 * Splits the path of a file spec at the start of its leaf name and builds new specs from the
 * parts. LeafStart finds that index for the other path operations. A new name or extension is
 * first joined into a complete text and checked for length, and only then given to Set with the
 * spec's own volume and directory.
 */
#include "shell/FileSpecHelpers.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
constexpr const char *kSeparators = "\\/:|";
}

size_t LeafStart(const char *path)
{
    // In C:\Shows\a.shw the last separator is at 8, so the leaf starts at 9; a path that ends in a
    // separator has an empty leaf.
    std::string_view t(path);
    size_t cut = t.find_last_of(kSeparators);
    return cut == std::string_view::npos ? 0 : cut + 1;
}

void LeafName(const CFileSp &spec, char *out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    const char *leaf = spec.path + LeafStart(spec.path);
    // One byte is kept for the closing zero: with outSize 4, "a.shw" becomes "a.s".
    size_t n = std::min(std::strlen(leaf), outSize - 1);
    std::memcpy(out, leaf, n);
    out[n] = 0;
}

std::string LeafName(const CFileSp &spec)
{
    return spec.path + LeafStart(spec.path);
}

bool SameFileSpec(const CFileSp &a, const CFileSp &b)
{
    return a == b;
}

bool FileExists(const CFileSp &spec)
{
    return IsRegularFile(spec.PosixPath());
}

long ReplaceLeafName(CFileSp &target, const CFileSp &source)
{
    return SetLeafName(target, source.path + LeafStart(source.path));
}

long SetLeafName(CFileSp &spec, const char *name)
{
    std::string text(spec.path, LeafStart(spec.path));
    text += name ? name : "";
    // A text of exactly kPathBytes is refused too, as no byte would be left for the closing zero.
    if (text.size() >= CFileSp::kPathBytes)
        return kErrBadData;
    return spec.Set(text, spec.volume, spec.directory);
}

long ReplaceExtension(CFileSp &spec, const char *extension)
{
    std::string text(spec.path);
    size_t leaf = LeafStart(spec.path);
    // In My.Shows\trip the dot at 2 lies before the leaf at 9, so nothing is cut and the extension
    // is appended.
    size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot >= leaf)
        text.erase(dot);
    text += extension ? extension : "";
    if (text.size() >= CFileSp::kPathBytes)
        return kErrBadData;
    return spec.Set(text, spec.volume, spec.directory);
}

long FolderOfSpec(CFileSp &out, const CFileSp &spec)
{
    out = spec;
    size_t leaf = LeafStart(spec.path);
    out.Set(std::string_view(spec.path, leaf), spec.volume, spec.directory);
    return kNoErr;
}
