/*
 * Builds the two rooms, writes them as level bytes in memory and loads those, so suites use the
 * real loader without a disk file.
 */
#include "support/twoRooms.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameWorld.h"

KilRooms twoRooms_Rooms() { return kilWriter_TwoRooms(); }

KilLevel twoRooms_Level()
{
    KilLevel level;
    if (!twoRooms_Rooms().Build(level)) ADD_FAILURE() << "the two rooms do not build";
    return level;
}

GameWorld* twoRooms_Load()
{
    KilFile f = kilWriter_Write(twoRooms_Level());
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
}
