// Windows-1252 bytes and Unicode: resource texts are converted at load, font drawing maps each byte.
#pragma once

#include <cstdint>
#include <string>

namespace cp1252 {

// The Unicode code point of a Windows-1252 byte; the five unassigned bytes map to themselves.
char32_t ToUnicode(uint8_t byte);
// Converts UTF-8 to Windows-1252; false when the text is malformed or holds a character with no byte.
bool FromUtf8(const std::string &utf8, std::string &out);

}  // namespace cp1252
