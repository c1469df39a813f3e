/*
 * Chooses a reader for a file and drives it until a whole picture is in memory. Registered entries
 * live in one mutex-guarded list and are looked up by extension; the built-in table is asked only
 * when none of them matches. MakeReader and Description share this order, so the description
 * belongs to the reader that would be made. ReadPicture takes a reader already made, reads its
 * header, sizes the image from it and then fetches lines until the picture is full.
 */
#include "pixwell/CPixwell_InternalRW.h"

#include "kelvo/core/RegularFile.h"
#include "kelvo/core/ResultCodes.h"
#include "pixwell/CImBmpReader.h"
#include "pixwell/CImDocumentReader.h"
#include "pixwell/CImJpegReader.h"
#include "pixwell/CImPngReader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Entry {
    uint32_t fileType;
    uint32_t extension;   // lower case
    std::string description;
    CPixwell_InternalRW::Factory factory;
};

std::mutex registryMutex;
// Built on first use, so registering does not depend on the order in which static objects are
// initialised. Callers hold registryMutex for as long as they use the reference.
std::vector<Entry> &Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

// Lowers each of the four bytes in place, so ".SHP" becomes ".shp" and compares equal to what
// ExtensionCode returns.
uint32_t LowerCode(uint32_t code)
{
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
        out |= uint32_t(std::tolower(int((code >> shift) & 0xffu))) << shift;
    return out;
}

struct BuiltIn {
    const char *description;
    CPixwell_InternalRW::Factory factory;
    std::vector<uint32_t> extensions;
};

const BuiltIn kJpeg{"JPEG picture", CImJpegReader::Make, {FourCC(".jpg"), FourCC(".jpe"), FourCC(".jfi")}};
const BuiltIn kPng{"PNG picture", CImPngReader::Make, {FourCC(".png")}};
const BuiltIn kBmp{"BMP picture", CImBmpReader::Make, {FourCC(".bmp"), FourCC(".dib")}};
const BuiltIn kDocument{"Presentation document", CImDocumentReader::Make, {FourCC(".ppt")}};

// Content goes before the name: PNG data in a file called "a.jpg" gets the PNG reader. Documents
// have no signature test here and are known by their extension alone. A file that cannot be opened
// still gets a reader by its extension.
const BuiltIn *BuiltInFor(const CFileSp &spec)
{
    uint8_t head[8] = {};
    std::string path = spec.PosixPath();
    if (FILE *f = OpenRegularStream(path)) {
        size_t got = fread(head, 1, sizeof head, f);
        fclose(f);
        // The count is tested with the bytes because a short file leaves the rest of head at zero.
        if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return &kJpeg;
        if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return &kPng;
        if (got >= 2 && head[0] == 'B' && head[1] == 'M') return &kBmp;
    }
    const uint32_t ext = CPixwell_InternalRW::ExtensionCode(spec.Text());
    for (const BuiltIn *b : {&kJpeg, &kPng, &kBmp, &kDocument})
        for (uint32_t e : b->extensions)
            if (e == ext) return b;
    return nullptr;
}

bool FindCustom(const CFileSp &spec, Entry &out)
{
    const uint32_t ext = CPixwell_InternalRW::ExtensionCode(spec.Text());
    // Without this test a path with no extension would match an entry registered with code 0.
    if (!ext) return false;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (const Entry &e : Registry())
        if (e.extension == ext) {
            // Copied while the lock is held, so the caller can go on using the entry if it is
            // replaced or removed meanwhile. When two entries share an extension, the one earlier
            // in the list wins.
            out = e;
            return true;
        }
    return false;
}

} // namespace

long CPixwell_InternalRW::InitializeReader_Custom(uint32_t fileType, uint32_t extensionCode, const char *description,
                                                  Factory factory)
{
    if (!factory) return KelvoSetError_(kErrBadData);
    std::lock_guard<std::mutex> lock(registryMutex);
    auto &reg = Registry();
    // A null description becomes "", as a std::string cannot be made from a null pointer.
    Entry e{fileType, LowerCode(extensionCode), description ? description : "", factory};
    for (Entry &old : reg)
        if (old.fileType == fileType) {
            // Replaced in place, so the entry keeps its rank among others with the same extension.
            old = e;
            return kNoErr;
        }
    reg.push_back(e);
    return kNoErr;
}

void CPixwell_InternalRW::RemoveReader_Custom(uint32_t fileType)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    std::erase_if(Registry(), [fileType](const Entry &e) { return e.fileType == fileType; });
}

uint32_t CPixwell_InternalRW::ExtensionCode(const std::string &path)
{
    size_t dot = path.find_last_of('.');
    // A separator after the last dot means the dot belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || path.find_first_of("/\\:|", dot) != std::string::npos) return 0;
    uint32_t code = uint32_t('.') << 24;
    for (int i = 1; i <= 3; ++i) {
        // Only three characters count, so "X.JPEG" gives ".jpe", which is why the JPEG list holds
        // that code; "x.ps" ends in a zero byte. The cast to uint8_t keeps tolower from getting a
        // negative value for a non-ASCII character.
        uint8_t c = dot + size_t(i) < path.size() ? uint8_t(std::tolower(uint8_t(path[dot + size_t(i)]))) : uint8_t(0);
        code |= uint32_t(c) << (24 - 8 * i);
    }
    return code;
}

CImFile *CPixwell_InternalRW::MakeReader(const CFileSp &spec, long value)
{
    Factory factory = nullptr;
    Entry custom;
    if (FindCustom(spec, custom)) factory = custom.factory;
    else if (const BuiltIn *b = BuiltInFor(spec)) factory = b->factory;
    if (!factory) return nullptr;
    try {
        return factory(spec, value);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

std::string CPixwell_InternalRW::Description(const CFileSp &spec)
{
    Entry custom;
    if (FindCustom(spec, custom)) return custom.description;
    const BuiltIn *b = BuiltInFor(spec);
    return b ? b->description : "";
}

long CPixwell_InternalRW::ReadPicture(CImFile &reader, CImage &out, int32_t linesPerRead)
{
    if (!reader.IsValid() || !reader.readerValid) return KelvoSetError_(kErrBadData);
    reader.linesPerRead = linesPerRead;
    long rc = reader.ReadHeader(0);
    if (rc != kNoErr) return KelvoSetError_(rc);
    // Both sides are tested for being positive first, so the casts cannot wrap, and the product of
    // two 32-bit sizes fits in 64 bits.
    if (reader.width <= 0 || reader.height <= 0 || uint64_t(reader.width) * uint64_t(reader.height) > kReaderMaxPixels)
        return KelvoSetError_(kErrBadData);
    if (out.Resize(reader.width, reader.height) != kNoErr) return KelvoSetError_(kErrMemory);
    // The size out was made for. It is kept apart from the reader's own fields, which ReadLines
    // could change.
    const int32_t w = reader.width, h = reader.height;
    while (reader.currentLine < h) {
        const int32_t before = reader.currentLine;
        if (before < 0) return KelvoSetError_(kErrBadData);
        // Readers write LinesToRead() lines; the rows are the picture's own, so nothing is copied twice.
        rc = reader.ReadLines(reinterpret_cast<char *>(&out.At(0, before)), w * 4);
        if (rc != kNoErr) return KelvoSetError_(rc);
        // Each call has to move currentLine forward, or the loop would not end, and may not pass
        // the last line. At 150 lines and 64 per read, a valid course is 0, 64, 128, 150.
        if (reader.currentLine <= before || reader.currentLine > h || reader.width != w || reader.height != h)
            return KelvoSetError_(kErrBadData);
    }
    out.ResetActiveArea();
    out.usesAlpha = reader.hasAlpha != 0;
    return kNoErr;
}
