/*
 * Looks up numbered messages in a JSON table that is read on the first lookup and then kept in
 * memory. One mutex guards the table, its path and the loaded flag; changing the path only clears
 * the flag, so the next lookup reads again.
 */
#include "player/PlayerStrings.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/app/CPlatform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace player {
namespace {

std::mutex tableLock;
std::map<long, std::string> table;
bool loaded = false;
std::string overridePath;
char messageBuffer[kPlayerMessageBytes];

// A table that cannot be read is empty: every lookup then gives nothing, never a crash.
void LoadTable()
{
    // Set before reading, so a file that fails is not tried again at each lookup. The caller holds
    // tableLock.
    loaded = true;
    table.clear();
    std::string path = overridePath;
    if (path.empty() && CPlatform::ResolveApplRelative(kPlayerStringsFile, path) != 0)
        return;
    std::ifstream in(path);
    if (!in)
        return;
    // With exceptions turned off, bad JSON gives a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("strings") || !doc["strings"].is_object())
        return;
    for (auto &[key, value] : doc["strings"].items()) {
        if (!value.is_string())
            continue;
        char *end = nullptr;
        long n = std::strtol(key.c_str(), &end, 10);
        // The whole key must be a positive number: "12" is kept, "12a" and "0" are skipped.
        if (end && *end == 0 && n > 0)
            table[n] = value.get<std::string>();
    }
}

}  // namespace

size_t LoadPlayerString(long n, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    std::lock_guard<std::mutex> guard(tableLock);
    if (!loaded)
        LoadTable();
    auto it = table.find(n);
    if (it == table.end())
        return 0;
    // Leaves room for the terminator: a 600 byte entry in a 512 byte buffer is cut to 511.
    size_t count = std::min(it->second.size(), size - 1);
    std::memcpy(buffer, it->second.data(), count);
    buffer[count] = 0;
    return count;
}

std::string PlayerString(long n)
{
    char text[kPlayerMessageBytes];
    LoadPlayerString(n, text, sizeof text);
    return text;
}

void ShowPlayerString(long n)
{
    // A missing or empty entry still tells the user something, such as "Player message 8."
    if (LoadPlayerString(n, messageBuffer, sizeof messageBuffer) == 0)
        std::snprintf(messageBuffer, sizeof messageBuffer, "Player message %ld.", n);
    CAppl::Notify(messageBuffer);
}

char *PlayerMessageBuffer() { return messageBuffer; }

void SetPlayerStringsPath(const std::string &posixPath)
{
    std::lock_guard<std::mutex> guard(tableLock);
    overridePath = posixPath;
    loaded = false;
}

}  // namespace player
