// controlstable: prints the game's controls as a markdown table, from the
// hot-key table the game walks each frame and the mouse's controls beside
// it: the table of the README's "To play" is this tool's output.
//
//   controlstable

#include <cstdio>

#include "Game/Sim/simControl.h"

int main(int argc, char**)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: controlstable\n");
        return 2;
    }
    std::fputs(simControl_ControlsTable().c_str(), stdout);
    return 0;
}
