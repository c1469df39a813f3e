// Writes the seed shows of the player's show-loading fuzz target into a folder, each as the target reads
// it: a 0 byte, then the show stream.
#include "../player/ShowWriter.h"

#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    std::filesystem::create_directories(argv[1]);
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
