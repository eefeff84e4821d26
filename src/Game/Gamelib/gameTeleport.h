#pragma once
// Teleporters: pairs of portal things through which player characters travel
// between two locations. The out-portal is placed next to the actor that
// makes the teleporter, the in-portal at the chronicle's portal location.
// The table is a section of the saved game (tag 8).

#include <cstdint>

class GameThing;
class GameActor;
class GamePlayer;
struct GameTemplate;

constexpr uint32_t MAX_TELEPORTS = 16;
constexpr uint32_t GAMETELEPORT_SAVETAG = 8;

// GameTeleport::flags
constexpr uint32_t GAMETELEPORT_FLAG_PERMANENT = 0x1;  // portals and owner kept unless forced
constexpr uint32_t GAMETELEPORT_FLAG_KEEPIN = 0x2;
constexpr uint32_t GAMETELEPORT_FLAG_KEEPOUT = 0x4;
constexpr uint32_t GAMETELEPORT_FLAG_ONEWAY = 0x100;   // arriving at the out-portal removes it and the owner

// Seven u32 in this order in the saved game.
struct GameTeleport {
    uint32_t inLocation;
    uint32_t inPortal;  // GUID
    uint32_t outLocation;
    uint32_t outPortal;  // GUID
    uint32_t flags;
    uint32_t owner;      // GUID of the actor that made it; 0: the record is free
    uint32_t lapseTime;  // kept and saved, not acted on
};
static_assert(sizeof(GameTeleport) == 28);

extern GameTeleport gameTeleport_aTeleports[MAX_TELEPORTS];
extern uint32_t gameTeleport_bStartup;

int gameTeleport_Startup();
void gameTeleport_Shutdown();
void gameTeleport_Reset();
void gameTeleport_Close();
// 1 when both portals stand and the record is filled; 0 leaves no portal behind.
int gameTeleport_Create(GameActor* pActor, GameTemplate* pInTemplate, GameTemplate* pOutTemplate, uint32_t flags,
                        uint32_t duration);
// Posts the trip through the portal with that GUID; 0 when it is no portal.
int gameTeleport_Activate(uint32_t portalGuid, GamePlayer* pPlayer);
void gameTeleport_DestroyInPortal(uint32_t index, int bForce);
void gameTeleport_DestroyOutPortal(uint32_t index, int bForce);
void gameTeleport_ClearOwner(uint32_t index, int bForce);
void gameTeleport_RemovePlayerTeleports(GamePlayer* pPlayer);
GameThing* gameTeleport_GetOwnerOfPortal(uint32_t portalGuid);
int gameTeleport_Save(uint32_t file, uint32_t arg);
// 0 for a section that is not the table (wrong tag, more than 16 records, cut short).
int gameTeleport_Restore(uint32_t file, uint32_t arg);
