// Writes the five files the road drops (a JPEG, a PNG, a BMP, an AVI movie and a show page) into the
// folder given, for docs/rooms/pictures.vs and for trying the program by hand.
#include "../drop_files.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (InitImageLinks() != kNoErr) return 1;
    std::vector<std::string> paths = dropfiles::WriteFive(argv[1]);
    TermImageLinks();
    for (const std::string &p : paths) std::printf("%s\n", p.c_str());
    return paths.empty() ? 1 : 0;
}
