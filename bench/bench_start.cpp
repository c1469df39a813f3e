// Starting a program linked as ours are (bench_probe_player links as vornplayer, bench_probe_studio as
// vornstudio) that returns at once, against /bin/true, every run a whole process started the same way.
// Goal: each at most 3 times /bin/true plus 10 ms. Then what the programs themselves load: ldd's count
// of libraries for each. Usage: bench_start [SAMPLES]
#include "BenchStats.h"

#include <cstdio>
#include <string>

namespace {

int LddCount(const std::string &program)
{
    FILE *p = popen(("ldd '" + program + "'").c_str(), "r");
    if (!p) return -1;
    int lines = 0;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, p)) ++lines;
    return pclose(p) == 0 ? lines : -1;
}

}  // namespace

int main(int argc, char **argv)
{
    const int samples = bench::SampleCount(argc, argv, 41);
    const std::string dir = bench::ProgramFolder();
    bench::Samples yard{"yardstick: /bin/true", {}};
    bench::Samples player{"linked as vornplayer, returning at once", {}};
    bench::Samples studio{"linked as vornstudio, returning at once", {}};
    const std::vector<std::string> probePlayer{dir + "/bench_probe_player"}, probeStudio{dir + "/bench_probe_studio"};
    // Interleaved, so the machine's load falls on all three alike.
    for (int i = 0; i < samples; ++i) {
        bench::ProcessRun t = bench::RunProcess({"/bin/true"});
        bench::ProcessRun p = bench::RunProcess(probePlayer);
        bench::ProcessRun s = bench::RunProcess(probeStudio);
        if (!t.ok || !p.ok || !s.ok) {
            std::printf("a run failed (true %d, player probe %d, studio probe %d)\n", t.ok, p.ok, s.ok);
            return 1;
        }
        yard.Add(t.ms);
        player.Add(p.ms);
        studio.Add(s.ms);
    }
    bench::Print(yard);
    bench::Print(player);
    bench::Print(studio);
    const double bound = 3 * yard.Median() + 10;
    std::printf("goal: each median at most 3 x /bin/true + 10 ms = %.3f ms\n", bound);
    bench::PrintRatio("vornplayer's start / (3 x /bin/true + 10 ms)", player.Median(), bound, 1.0);
    bench::PrintRatio("vornstudio's start / (3 x /bin/true + 10 ms)", studio.Median(), bound, 1.0);
    std::printf("ldd lists %d libraries for vornplayer, %d for vornstudio\n", LddCount(dir + "/vornplayer"),
                LddCount(dir + "/vornstudio"));
    return 0;
}
