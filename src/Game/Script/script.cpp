#include "Game/Script/script.h"

int script_RegisterAllNatives()
{
    return 1;
}
