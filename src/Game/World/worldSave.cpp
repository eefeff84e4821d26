#include "Game/World/worldSave.h"

int worldSave_Write(const char*, GameWorld*, int)
{
    return 0;
}

int worldSave_Read(const char*, GameWorld*)
{
    return 0;
}
