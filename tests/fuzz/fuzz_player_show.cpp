// libFuzzer target: the player's stand-alone show loading, on a show file with its media folder, and the
// page list a loaded show becomes.
//
// The first byte picks how the rest becomes the file: odd bytes give the rest as the whole file; even bytes
// give the rest as the show stream behind a correct checksum word, so the fuzzer reaches the records.
#include "FuzzFiles.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/ByteOrder.h"
#include "player/CSeqElement.h"
#include "player/CShow.h"
#include "player/PlayerStrings.h"
#include "player/ShowLoading.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder()
{
    static std::string folder = [] {
        const std::filesystem::path dir = fuzzfiles::Folder();
        std::filesystem::create_directories(dir / "TripMedia");
        std::ofstream(dir / "TripMedia" / "1a.jpg", std::ios::binary) << "\xFF\xD8\xFF\xD9";
        player::SetPlayerStringsPath((dir / "no-strings.dat").string());
        return dir.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        file.assign(data + 1, data + size);
    } else {
        file.assign(4, 0);
        file.insert(file.end(), data + 1, data + size);
        WriteLE32(file.data(), player::ShowChecksum(file.data(), file.size()));
    }
    std::string path = Folder() + "/Trip.sas";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));

    player::SlideTable table(nullptr, 0, 32);
    player::ShowFlags flags;
    CFileSp spec(path);
    // A show that loads becomes its page list, as the player goes on to build it.
    if (player::LoadStandAloneShow(&spec, table, flags) == 0) player::CShow show(table, "Dissolve", 640, 480, spec);
    player::DeleteSlides(table);
    // What the loader said is kept for tests; here it would only grow, and a run that ends with more
    // blocks than it began with makes libFuzzer look for leaks after every input.
    CAppl::ClearSaid();
    return 0;
}
