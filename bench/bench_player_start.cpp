// vornplayer started as a whole process on a 1,000-slide stand-alone show (offscreen), timed from just
// before the spawn to the first page presented, stage by stage as the player says them under
// VORN_START_TRACE: libraries (the program loaded, up to its entry), window, splash, plug-ins, show read,
// fonts, first decode, first page. Goal: the first page within 100 ms (median). Then its memory: the peak
// of a 10-slide and of a 10,000-slide show of the same kind. Goals: at most 1 KB a slide over the
// 10-slide show, and the 10,000-slide show under 64 MB. Usage: bench_player_start [SAMPLES]
#include "BenchStats.h"

#include "tools/showwriter/ShowWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// slideCount slides: the first the sample show's layout page (a page with text, so the fonts stage shows
// whether any font is read before the first page), the rest pictures of 640 x 480, eight different ones
// under a name of their own each.
std::string WriteShow(const fs::path &dir, const std::string &stem, int slideCount, const fs::path &page)
{
    const fs::path media = dir / (stem + "Media");
    fs::create_directories(media);
    testshow::Show show;
    show.click = 0;
    show.delay = 5.0f;
    for (int i = 0; i < slideCount; ++i) {
        std::string leaf;
        if (i == 0) {
            leaf = "page.shp";
            fs::copy_file(page, media / leaf, fs::copy_options::overwrite_existing);
        } else {
            leaf = "p" + std::to_string(i) + ".jpg";
            const fs::path first = media / ("p" + std::to_string(1 + (i - 1) % 8) + ".jpg");
            if (i <= 8) {
                const uint32_t colour = 0x204060u + uint32_t(i) * 0x101010u;
                testshow::Write((media / leaf).string(), testshow::SolidJpeg(640, 480, colour, colour ^ 0x00FFFF));
            } else {
                std::error_code ec;
                fs::create_hard_link(first, media / leaf, ec);
                if (ec) fs::copy_file(first, media / leaf);
            }
        }
        testshow::Slide s;
        s.hasPicture = s.hasArchived = true;
        s.picture.path = "C:\\Pictures\\" + leaf;
        s.archived.path = "C:\\Shows\\" + stem + "Media\\" + leaf;
        s.transition = "Dissolve";
        s.delay = 5.0f;
        show.slides.push_back(s);
    }
    const fs::path file = dir / (stem + ".sas");
    testshow::Write(file.string(), testshow::File(show));
    return file.string();
}

struct Stage {
    std::string name;
    long long atUs = 0;
};

std::vector<Stage> Stages(const std::string &err)
{
    std::vector<Stage> stages;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("vorn: start: ", 0) != 0) continue;
        const size_t blank = line.rfind(' ');
        stages.push_back({line.substr(13, blank - 13), std::atoll(line.c_str() + blank + 1)});
    }
    return stages;
}

// The player's own peak, as it says it at its end (a parent's wait may count the parent's memory too).
long long PeakKb(const std::string &err)
{
    const size_t at = err.rfind("vorn: peak memory: ");
    return at == std::string::npos ? 0 : std::atoll(err.c_str() + at + 19);
}

long long MonotonicUs(bench::Clock::time_point t)
{
    // steady_clock is CLOCK_MONOTONIC on Linux, the clock the player says its stages on.
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

}  // namespace

int main(int argc, char **argv)
{
    const int samples = bench::SampleCount(argc, argv, 15);
    const std::string build = bench::ProgramFolder();
    const fs::path page = fs::path(build) / "samples" / "sampleMedia" / "1page.shp";
    if (!fs::exists(page)) {
        std::printf("no %s: build the sample show first\n", page.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("vorn_bench_player_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string show1000 = WriteShow(dir, "Thousand", 1000, page);
    const std::string show10 = WriteShow(dir, "Ten", 10, page);
    const std::string show10000 = WriteShow(dir, "TenThousand", 10000, page);
    const std::string firstPage = (dir / "first.script").string(), aWhile = (dir / "while.script").string();
    // Past the splash's 3 s to the first page; then on the driven clock into the second page, so the loader
    // has filled its slots.
    std::ofstream(firstPage) << "wait 3500\nquit\n";
    std::ofstream(aWhile) << "wait 9000\nquit\n";
    const std::vector<std::string> common{"VORN_BACKEND=offscreen", "SDL_AUDIODRIVER=dummy", "VORN_CD_DEVICE=",
                                          "VORN_START_TRACE=1"};
    const std::string player = build + "/vornplayer";

    std::vector<std::string> order;
    std::map<std::string, bench::Samples> stages;
    bench::Samples total{"process start to the first page presented", {}};
    for (int i = 0; i < samples; ++i) {
        std::vector<std::string> env = common;
        env.push_back("VORN_SCRIPT=" + firstPage);
        bench::ProcessRun run = bench::RunProcess({player, show1000}, env, true);
        const std::vector<Stage> said = Stages(run.output);
        if (!run.ok || said.empty() || said.back().name != "first page") {
            std::printf("the player did not reach its first page:\n%s\n", run.output.c_str());
            fs::remove_all(dir);
            return 1;
        }
        long long before = MonotonicUs(run.spawned);
        for (const Stage &s : said) {
            if (!stages.count(s.name)) {
                order.push_back(s.name);
                stages[s.name].name = "  " + s.name;
            }
            stages[s.name].Add(double(s.atUs - before) / 1000.0);
            before = s.atUs;
        }
        total.Add(double(said.back().atUs - MonotonicUs(run.spawned)) / 1000.0);
    }
    std::printf("vornplayer, 1,000 slides (a layout page, then 640 x 480 pictures), offscreen; each stage from the one before\n");
    for (const std::string &name : order) bench::Print(stages[name]);
    if (!stages.count("fonts")) std::printf("  fonts: none read before the first page (its text comes drawn in the page file)\n");
    bench::Print(total);
    bench::PrintBound("first page presented (median)", total.Median(), "ms", 100);

    bench::Samples small{"peak memory, 10 slides", {}}, large{"peak memory, 10,000 slides", {}};
    for (int i = 0; i < std::max(3, samples / 3); ++i) {
        std::vector<std::string> env = common;
        env.push_back("VORN_SCRIPT=" + aWhile);
        bench::ProcessRun a = bench::RunProcess({player, show10}, env, true);
        bench::ProcessRun b = bench::RunProcess({player, show10000}, env, true);
        if (!a.ok || !b.ok) {
            std::printf("a memory run failed\n");
            fs::remove_all(dir);
            return 1;
        }
        small.Add(double(PeakKb(a.output)) / 1024.0);
        large.Add(double(PeakKb(b.output)) / 1024.0);
    }
    bench::Print(small, "MB");
    bench::Print(large, "MB");
    const double perSlideKb = (large.Median() - small.Median()) * 1024.0 / (10000 - 10);
    bench::PrintBound("memory a slide over the 10-slide show", perSlideKb, "KB", 1.0);
    bench::PrintBound("10,000-slide show's peak", large.Median(), "MB", 64);
    fs::remove_all(dir);
    return 0;
}
