#include "support/twoRooms.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/gameWorld.h"

KilRooms twoRooms_Rooms()
{
    KilRooms rooms;
    KilBoxRoom a, b;
    b.min = {100, 0, 0};
    b.max = {200, 100, 100};
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
    return rooms;
}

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
