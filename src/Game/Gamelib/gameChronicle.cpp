#include "Game/Gamelib/gameChronicle.h"

#include "base/stdDebug.h"

GameChronicle gameChronicle = {};

GameLocation* GameChronicle::GetLocation(uint32_t location)
{
    if (location >= numLocations || location >= GAMECHRONICLE_MAXLOCATIONS) return nullptr;
    return &aLocations[location];
}

int GameChronicle::LoadLocation(uint32_t location, int bRestore)
{
    (void)bRestore;
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l)) return 0;
    return l->pWorld ? 1 : 0;
}

int GameChronicle::SaveLocation(uint32_t location, int bSaveGame)
{
    (void)bSaveGame;
    STD_ASSERT(GetLocation(location));
    return 1;
}
