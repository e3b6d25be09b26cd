// nalvik-package-version VERSION: prints VERSION, followed by "+test-images" when this build's
// firmware images are the stand-ins, so that such a package cannot pass for a release.
#include <cstdio>

#include "update/FirmwareImages.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nalvik-package-version VERSION\n");
        return 2;
    }
    std::printf("%s%s\n", argv[1], nalvik::UsesStandInImages() ? "+test-images" : "");
    return 0;
}
