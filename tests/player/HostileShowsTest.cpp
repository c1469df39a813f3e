// Hostile and special files in a show, played by vornplayer and opened by vornstudio on the offscreen back
// end with a script that presses Esc after 100 ms: each program ends within 2 s of a normal run of the
// same script, inside 200 MB, and says what the show's trouble is where there is something to say.
// Measured by /usr/bin/time around the program.
#include "PictureBombs.h"
#include "PlayerTestSupport.h"
#include "tools/showwriter/ShowWriter.h"

#include "engine/common/CSoundFxData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testshow::Show;
using testshow::Slide;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers slow every run several times over; the bound grows with them.
constexpr double kAfterEscSeconds = kSanitized ? 6.0 : 2.0;
constexpr long kPeakKb = 200 * 1024;
const char *kMissingShow = "vorn: notify: Could not open the dragged file.";

struct Measured {
    double seconds = -1;
    long peakKb = -1;
    int status = -1;
    std::string err;
};

class HostileShowsTest : public PlayerTest {
protected:
    // A stand-alone show of one slide whose stored copy is TripMedia/1a.jpg (or the given path), and
    // whose sound, when given, is that file.
    std::string WriteShow(const std::string &name, const std::string &copy, const std::string &sound = "")
    {
        Show show;
        Slide s;
        s.hasPicture = s.hasArchived = true;
        s.picture.path = "C:\\Pictures\\a.jpg";
        s.archived.path = copy;
        s.delay = 30.0f;
        if (!sound.empty()) {
            s.hasSound = true;
            s.sound = CSoundFxData(8, sound.c_str());
            s.sound.flags |= CSoundFxData::kWaveFile | CSoundFxData::kSoundSet;
        }
        show.slides = {s};
        fs::create_directories(Path(name + "Media"));
        testshow::Write(Path(name + ".sas"), testshow::File(show));
        return Path(name + ".sas");
    }
    void WritePicture(const std::string &show, const std::vector<uint8_t> &bytes)
    {
        testshow::Write(Path(show + "Media/1a.jpg"), bytes);
    }

    // The program on the show, under /usr/bin/time: vornplayer is given it on its command line,
    // vornstudio opens it with its Open command (control O and the open dialog).
    Measured Start(const std::string &program, const std::string &show)
    {
        const std::string script = Path("esc.script"), stats = Path("stats.txt"), err = Path("stderr.txt");
        const bool studio = program == "vornstudio";
        std::ofstream(script) << (studio ? "wait 100\nkey o control\n" : "") << "wait 100\nkey Esc\nwait 100\nquit\n";
        fs::create_directories(Path("runtime"));
        fs::permissions(Path("runtime"), fs::perms::owner_all);
        fs::create_directories(Path("state"));
        std::ostringstream cmd;
        cmd << "cd " << Dir() << " && VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy VORN_SCRIPT=" << script
            << " VORN_DIALOG_REPLIES='" << (studio ? show : "cancel") << "' XDG_RUNTIME_DIR=" << Path("runtime")
            << " XDG_STATE_HOME=" << Path("state") << " /usr/bin/time -v -o " << stats
            << " timeout -s KILL 60 " << VORN_BUILD_DIR << "/" << program;
        if (!studio) cmd << " '" << show << "'";
        cmd << " 2>" << err;
        std::system(cmd.str().c_str());
        Measured run;
        std::ifstream in(stats);
        for (std::string line; std::getline(in, line);) {
            if (line.find("Elapsed (wall clock)") != std::string::npos) {
                // h:mm:ss or m:ss, the seconds with two decimals.
                std::string t = line.substr(line.rfind(' ') + 1);
                double total = 0;
                std::stringstream parts(t);
                for (std::string part; std::getline(parts, part, ':');) total = total * 60 + std::stod(part);
                run.seconds = total;
            } else if (line.find("Maximum resident set size") != std::string::npos) {
                run.peakKb = std::stol(line.substr(line.rfind(' ') + 1));
            } else if (line.find("Exit status") != std::string::npos) {
                run.status = std::stoi(line.substr(line.rfind(' ') + 1));
            }
        }
        std::ifstream e(err);
        std::stringstream ss;
        ss << e.rdbuf();
        run.err = ss.str();
        return run;
    }
};

TEST_F(HostileShowsTest, EndSoonAfterEscWithinTheirMemory)
{
    if (std::system("test -x /usr/bin/time") != 0) GTEST_SKIP() << "no /usr/bin/time (scripts/install-deps.sh)";
    const std::string kCopy = "C:\\Shows\\";
    struct Case {
        const char *name;
        std::function<std::string()> make;   // writes the show; its path
        const char *playerSays;              // null: nothing checked
        const char *studioSays = nullptr;
    };
    const char *kNotFound = "vorn: ask: The show file cannot be found.";
    // Told on the ask tablet or as a notification: the text is what counts.
    const char *kUnreadable = "The picture 1a.jpg cannot be read.";
    // The player's word for a show of which no page can be shown.
    const char *kNoPage = "vorn: notify: The filmstrip has been corrupted.";
    const std::vector<Case> cases = {
        {"a FIFO as the show",
         [&] {
             mkfifo(Path("Fifo.sas").c_str(), 0600);
             return Path("Fifo.sas");
         },
         kMissingShow, kNotFound},
        {"a directory as the show",
         [&] {
             fs::create_directories(Path("Folder.sas"));
             return Path("Folder.sas");
         },
         kMissingShow, kNotFound},
        {"a FIFO as the picture",
         [&] {
             std::string show = WriteShow("FifoPicture", kCopy + "FifoPictureMedia\\1a.jpg");
             mkfifo(Path("FifoPictureMedia/1a.jpg").c_str(), 0600);
             return show;
         },
         kNoPage, kUnreadable},
        {"a FIFO as the sound",
         [&] {
             std::string show = WriteShow("FifoSound", kCopy + "FifoSoundMedia\\1a.jpg", Path("FifoSoundMedia/1s.wav"));
             WritePicture("FifoSound", testshow::MakeJpeg(64, 48, testshow::JpegKind::Baseline));
             mkfifo(Path("FifoSoundMedia/1s.wav").c_str(), 0600);
             return show;
         },
         nullptr},
        {"/dev/zero as the sound",
         [&] {
             std::string show = WriteShow("ZeroSound", kCopy + "ZeroSoundMedia\\1a.jpg", "/dev/zero");
             WritePicture("ZeroSound", testshow::MakeJpeg(64, 48, testshow::JpegKind::Baseline));
             return show;
         },
         nullptr},
        {"/dev/zero as the picture", [&] { return WriteShow("ZeroPicture", "/dev/zero"); }, kNoPage,
         "The picture zero cannot be read."},
        {"a directory as the picture",
         [&] {
             std::string show = WriteShow("FolderPicture", kCopy + "FolderPictureMedia\\1a.jpg");
             fs::create_directories(Path("FolderPictureMedia/1a.jpg"));
             return show;
         },
         kNoPage, kUnreadable},
        {"the progressive scan bomb",
         [&] {
             std::string show = WriteShow("ScanBomb", kCopy + "ScanBombMedia\\1a.jpg");
             WritePicture("ScanBomb", bombs::ScanBomb(8192, 8192, 1000));
             return show;
         },
         kNoPage, kUnreadable},
        {"a scan bomb inside the limits",
         [&] {
             std::string show = WriteShow("InsideBomb", kCopy + "InsideBombMedia\\1a.jpg");
             WritePicture("InsideBomb", bombs::ScanBomb(4096, 4096, 100));
             return show;
         },
         nullptr},
        {"the 701-byte 8192 x 8192 baseline",
         [&] {
             std::string show = WriteShow("Declared", kCopy + "DeclaredMedia\\1a.jpg");
             WritePicture("Declared", bombs::DeclaredHuge(8192, 8192));
             return show;
         },
         nullptr},
    };

    // The yardstick: a good show with the same script, the slower of two runs.
    const std::string good = WriteShow("Good", kCopy + "GoodMedia\\1a.jpg");
    WritePicture("Good", testshow::MakeJpeg(64, 48, testshow::JpegKind::Baseline));
    std::map<std::string, double> normal;
    for (const char *program : {"vornplayer", "vornstudio"}) {
        Measured run = Start(program, good);
        ASSERT_GT(run.seconds, 0) << program << run.err;
        normal[program] = std::max(run.seconds, Start(program, good).seconds);
        if (std::string(program) == "vornplayer") {
            EXPECT_EQ(run.status, 0) << run.err;
        }
    }

    for (const Case &c : cases) {
        const std::string show = c.make();
        for (const char *program : {"vornplayer", "vornstudio"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + program);
            Measured run = Start(program, show);
            ASSERT_GT(run.seconds, 0) << run.err;
            // Tests running beside this one can slow a run: one that is late runs twice more, and the
            // quickest counts (a program that hangs or decodes for long is late every time).
            for (int again = 0; again < 2 && run.seconds > normal[program] + kAfterEscSeconds; ++again) {
                Measured retry = Start(program, show);
                if (retry.seconds > 0 && retry.seconds < run.seconds) run = retry;
            }
            EXPECT_LE(run.seconds, normal[program] + kAfterEscSeconds) << run.err;
            // The sanitizers' own memory is no measure of the program's.
            if (!kSanitized) {
                EXPECT_LE(run.peakKb, kPeakKb);
            }
            if (std::getenv("VORN_HOSTILE_TRACE"))
                std::printf("%-40s %-10s %6.2f s %7ld KB status %d\n%s", c.name, program, run.seconds, run.peakKb,
                            run.status, run.err.c_str());
            EXPECT_EQ(run.err.find("vorn: fatal:"), std::string::npos) << run.err;
            if (std::string(program) == "vornplayer" && c.playerSays) {
                EXPECT_NE(run.err.find(c.playerSays), std::string::npos) << run.err;
                EXPECT_EQ(run.status, 1) << "nothing was played";
            }
            if (std::string(program) == "vornstudio" && c.studioSays) {
                EXPECT_NE(run.err.find(c.studioSays), std::string::npos) << run.err;
            }
        }
    }
}

}  // namespace
