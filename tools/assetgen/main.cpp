// verlet-assetgen OUTDIR: writes every default picture and sound of the demo
// into OUTDIR. The output depends on nothing but this program, so running it
// again gives the same bytes.
#include "tools/assetgen/assetgen.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: verlet-assetgen OUTDIR\n");
        return 2;
    }
    std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder + "/icons", error);
    if (error) {
        std::fprintf(stderr, "verlet-assetgen: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    bool ok = writeWoodPictures(folder);
    ok = writeBallPicture(folder) && ok;
    ok = writeSpringPicture(folder) && ok;
    ok = writeBackgroundPicture(folder) && ok;
    ok = writeSounds(folder) && ok;
    ok = writeIcons(folder) && ok;
    if (!ok) {
        std::fprintf(stderr, "verlet-assetgen: could not write every file into %s\n",
                     folder.c_str());
        return 1;
    }
    return 0;
}
