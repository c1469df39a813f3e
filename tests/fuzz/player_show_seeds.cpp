// Writes the seed shows of the player's show-loading fuzz target into a folder, each as the target reads
// it: a 0 byte, then the show stream. Most seeds are shows the authoring program's own stand-alone save
// wrote; a few hand-made ones reach records that save never writes.
#include "tools/showwriter/EngineShowSave.h"
#include "tools/showwriter/ShowWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>

namespace {

// The show file without its checksum word is the stream the target wants.
bool AddEngineSeed(const std::string &show, const std::string &seedPath)
{
    std::ifstream in(show, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 4) return false;
    std::vector<uint8_t> seed = {0};
    seed.insert(seed.end(), file.begin() + 4, file.end());
    testshow::Write(seedPath, seed);
    return true;
}

void WriteEngineSeeds(const std::string &folder)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("vorn_player_seeds_" + std::to_string(::getpid()));
    fs::create_directories(work);
    std::vector<engineshow::Slide> slides;
    for (int i = 0; i < 3; ++i) {
        const std::string picture = (work / ("picture" + std::to_string(i) + ".jpg")).string();
        if (engineshow::SaveJpeg(*engineshow::Bands(64, 48, i), picture) != kNoErr) continue;
        slides.push_back({picture, 1.0f + float(i), i == 1 ? "Ripple" : ""});
    }
    for (size_t n = 1; n <= slides.size(); ++n) {
        const std::string show = (work / ("Trip" + std::to_string(n) + ".sas")).string();
        std::vector<engineshow::Slide> some(slides.begin(), slides.begin() + long(n));
        CShowSettings settings;
        if (engineshow::SaveStandAlone(show, some, settings) == kNoErr)
            AddEngineSeed(show, folder + "/engine" + std::to_string(n));
    }
    fs::remove_all(work);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    std::filesystem::create_directories(argv[1]);
    WriteEngineSeeds(argv[1]);
    auto stored = [](const std::string &copy) {
        testshow::Slide s;
        s.hasPicture = s.hasArchived = true;
        s.picture.path = "C:\\Pictures\\a.jpg";
        s.archived.path = copy;
        return s;
    };
    std::vector<testshow::Show> shows(4);
    shows[0].slides = {stored("C:\\Shows\\TripMedia\\1a.jpg")};
    testshow::Slide sound = stored("Disk:Shows:TripMedia:1a.jpg");
    sound.hasSound = true;
    sound.sound = CSoundFxData(8, "C:\\Shows\\TripMedia\\1song.wav");
    sound.transition = "Ripple";
    shows[1].slides = {sound, testshow::Slide(), stored("C:\\Shows\\TripMedia\\1a.jpg")};
    shows[2].slides = {stored("C:\\Shows\\TripMedia\\2b.jpg")};
    shows[3].slides = {testshow::Slide()};
    for (size_t i = 0; i < shows.size(); ++i) {
        std::vector<uint8_t> seed = {0};
        std::vector<uint8_t> stream = testshow::Stream(shows[i]);
        seed.insert(seed.end(), stream.begin(), stream.end());
        testshow::Write(std::string(argv[1]) + "/show" + std::to_string(i), seed);
    }
    return 0;
}
