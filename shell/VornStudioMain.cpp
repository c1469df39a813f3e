// The authoring program's entry: one instance only, enough memory, then the application object's run.
#include "kelvo/app/CStartTrace.h"
#include "kelvo/app/KelvoSys.h"
#include "os/CSingleInstance.h"
#include "os/CSystemInfo.h"
#include "shell/COrnashow.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    CStartTrace::Stage("libraries");
    KelvoSysInitialize_(0, 0);

    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.push_back(CSingleInstance::Absolute(argv[i]));

    CSingleInstance channel("kelvo dispatcher [win32]", "Telvar VORN");
    // A second start hands its files to the running instance and ends. When the channel cannot be
    // claimed because another instance took it just now, that one gets them too.
    if (channel.TryHandOver(files) || (!channel.Listen() && channel.TryHandOver(files))) {
        KelvoSysTerminate_(0);
        return 0;
    }

    uint64_t physical = CWindowsEnv::PhysicalMemory();
    if (physical < COrnashow::kMinimumPhysicalMemory)
        Fatality_("Not enough physical memory to run this application.");

    auto *app = new COrnashow(COrnashow::PlatformParms(physical));
    app->SetCommandLine(files);
    app->SetSingleInstance(&channel);
    app->Run();
    delete app;

    KelvoSysTerminate_(0);
    return 0;
}
