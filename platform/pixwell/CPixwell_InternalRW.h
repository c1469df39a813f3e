// The image library's reader registry: which reader reads a file, and the loop that reads one whole picture.
//
// Registered (custom) readers are found by the file's extension, compared without regard to case, and are
// preferred; then the built-in JPEG, PNG and BMP readers, by the file's first bytes, then by extension.
#pragma once

#include "pixwell/CImFile.h"

#include <cstdint>
#include <string>

class CPixwell_InternalRW {
public:
    using Factory = CImFile *(*)(const CFileSp &spec, long value);

    // fileType and extensionCode are four-character codes, e.g. FourCC("Oshp") and FourCC(".shp").
    // Registering a type again replaces its entry. 0, or 2 for a missing factory.
    static long InitializeReader_Custom(uint32_t fileType, uint32_t extensionCode, const char *description,
                                        Factory factory);
    static void RemoveReader_Custom(uint32_t fileType);

    // The extension code of a path: '.' and up to three characters after it, lower case; 0 when there is none.
    static uint32_t ExtensionCode(const std::string &path);
    // A new reader for the file, or null when none takes it (the caller deletes the reader).
    static CImFile *MakeReader(const CFileSp &spec, long value = 0);
    // The type description of a file's reader ("" when there is none).
    static std::string Description(const CFileSp &spec);

    // Runs the reader protocol into out (made the reader's size). 2 when the reader breaks it.
    static long ReadPicture(CImFile &reader, CImage &out, int32_t linesPerRead = 64);
};
