// Native builds draw nothing: the painter is the Windows control's.
#include <cstdio>
#include <string>

#include "tools/kelpo-play/png_output.h"

namespace kelpo::play {

int WritePng(player::Player*, const std::string&) {
    std::fputs("kelpo-play: --png needs the Windows build (the control's painter)\n", stderr);
    return 2;
}

}  // namespace kelpo::play
