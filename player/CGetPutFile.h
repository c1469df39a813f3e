// The player's open dialog: the one way it asks the user for a show.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>

namespace player {

class CGetPutFile : public CBaseObject {
public:
    // The default document name is the player's string 14.
    CGetPutFile();

    // Asks for a file of the type; cancelled := 1 (and 0 returned) when the user cancels.
    long GetFileOfType(CFileSp &spec, uint8_t &cancelled, const char *type, const char *extension,
                       const char *filter);
    // As GetFileOfType with the type key already made.
    long GetFile(CFileSp &spec, uint8_t &cancelled, const char *typeName, const char *extension,
                 const char *filter);

    const std::string &DefaultName() const { return defaultName_; }

    // Eight characters, no terminator: the four of the type, '.', three of the extension.
    static void MakeTypeName(char *out, const char *type, const char *extension);

private:
    std::string defaultName_;
    std::string lastFolder_;
};

}  // namespace player
