// Conversions between UTF-8 (what SDL, scripts and terminals speak) and Windows-1252 (the system's bytes).
#pragma once

#include <string>

// Characters with no Windows-1252 byte are dropped; malformed sequences are skipped.
std::string Utf8ToCp1252(const std::string &utf8);
std::string Cp1252ToUtf8(const std::string &bytes);
