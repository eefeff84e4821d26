#include "Game/World/worldSave.h"

#include "Game/Gamelib/gameChronicle.h"

int worldSave_Write(const char*, GameWorld*, int)
{
    return 0;
}

int worldSave_Read(const char*, GameWorld*)
{
    return 0;
}

GameSector* worldSave_GetSectorByID(uint32_t id)
{
    return gameChronicle.GetSectorById(id);
}
