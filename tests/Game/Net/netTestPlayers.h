#pragma once
// A player character of a template as a session's tests use it: a GUID, a
// player name and the stat limits a character sheet would give.

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "base/stdString.h"

inline GamePlayer* netTest_Character(const char* pTemplate, const char* pName)
{
    GameThing* t = gameThing_CreateByName(pTemplate, 0);
    if (!t || !t->IsPlayer()) return nullptr;
    auto* p = static_cast<GamePlayer*>(t);
    p->AssignGUID();
    stdString_Copy(p->playerName, sizeof p->playerName, pName);
    for (float& m : p->statMax) m = 10.0f;
    return p;
}
