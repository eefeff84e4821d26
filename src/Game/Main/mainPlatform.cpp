#include "Game/Main/mainPlatform.h"

int WinMain(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
