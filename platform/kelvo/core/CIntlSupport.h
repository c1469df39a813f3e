// Text encoding and language support: Windows-1252 inside the system, UTF-8 at the layer's edges.
//
// Windows-1252 is both the system and the stored encoding, one byte per character, so the conversions
// between them leave the bytes as they are. Only text arriving from or leaving for the window system,
// fonts and the OS is converted.
#pragma once

#include "kelvo/core/CMemBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CIntlSupport {
public:
    // 0 single-byte; 1 double-byte; 2 another single-byte language. 1 and 2 behave as 0 for now.
    static int language;

    static void Initialize();
    static void Terminate();

    // 100 for a single-byte character; any other value would mean a lead byte.
    static int CharByteType(const void *byte, int reserved = 0);

    // In place, keeping the byte count. A text block's length includes its NUL.
    static void ConvertFromSys(CMemBlock &block);
    static void ConvertFromSys(char *text, size_t length);
    static void ConvertToSys(CMemBlock &block);
    static void ConvertToSys(char *text, size_t length);

    // UTF-8 (from the window system, resource files, path names) to Windows-1252. Characters it cannot
    // hold, and bytes that are not UTF-8, are dropped, or become `replacement` when that is not 0.
    static std::string Utf8ToSys(std::string_view utf8, char replacement = 0);
    // False, and nothing in out, when some character has no Windows-1252 byte.
    static bool Utf8ToSysStrict(std::string_view utf8, std::string &out);
    // Windows-1252 to UTF-8, for drawing and for the OS.
    static std::string SysToUtf8(std::string_view sys);
    // The Unicode code point of one Windows-1252 byte, as fonts want it.
    static uint32_t SysToCodePoint(uint8_t byte);

    static void SetImeShowStatus(uint8_t show);
    static void ResolveIme();
};
