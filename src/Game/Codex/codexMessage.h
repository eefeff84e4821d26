#pragma once
// Script events. Without a running script host there is nobody to tell.
class GameThing;
void codexMessage_SendCreated(GameThing* pThing);
void codexMessage_SendDestroyed(GameThing* pThing);
void codexMessage_SendKilled(GameThing* pThing, GameThing* pKiller);
void codexMessage_SendExited(GameThing* pRegion, GameThing* pThing);
