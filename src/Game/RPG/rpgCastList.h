#pragma once
// The cast list: the actor behind a cast name, party members first, then the
// actors of the open world.

#include <cstdint>

class GameActor;
struct GameWorld;

constexpr uint32_t RPGCAST_MAXPARTY = 4;
constexpr uint32_t RPGCAST_MAXACTORS = 64;

extern uint32_t rpgCastList_bStartup;
extern uint32_t rpgCastList_bOpen;

int rpgCastList_Startup();
void rpgCastList_Shutdown();
// Enters every named actor and player of the world (the first 64).
int rpgCastList_Open(GameWorld* pWorld);
void rpgCastList_Close();
// 0 when 64 are entered or the name is entered already.
int rpgCastList_AddActor(GameActor* pActor);
// An actor that comes into the open world during its scene (spawned by a
// script, the console or the host) is entered as the world's own are at
// the scene's start; a party member is found through the party instead.
void rpgCastList_ActorEntered(GameActor* pActor, const GameWorld* pWorld);
// An actor that goes leaves both tables, so no entry points at it.
void rpgCastList_RemoveActor(const GameActor* pActor);
// Party members of the name win over world actors; names in any case.
GameActor* rpgCastList_FindActor(const char* pName);
// Enters the party members given (slot order) and takes them out of the
// world's entries.
void rpgCastList_SetParty(GameActor* const* apMembers, uint32_t count);
