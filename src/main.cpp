// The program's entry: everything happens in WinMain.
#include "Game/Main/mainPlatform.h"

int main(int argc, char** argv)
{
    return WinMain(argc, argv);
}
