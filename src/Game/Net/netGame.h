#pragma once
// The network session. Until the multiplayer subsystem is built this holds
// only what the lower subsystems ask of it: the player slots with their role
// and state, the session state and the game options word. With no session
// every slot is free, so IsServer() and IsClient() are both false.

#include <cstdint>

class GameActor;
class GameThing;
class GamePlayer;
struct GameSurface;
struct Vector3;
struct Angles3;

constexpr int NETGAME_MAXPLAYERS = 8;

constexpr uint32_t NETPLAYER_ROLE_CLIENT = 1;
constexpr uint32_t NETPLAYER_ROLE_SERVER = 2;

constexpr uint32_t NETPLAYER_STATE_FREE = 0;
constexpr uint32_t NETPLAYER_STATE_JOINED = 2;
constexpr uint32_t NETPLAYER_STATE_READY = 3;
constexpr uint32_t NETPLAYER_STATE_INGAME = 4;
constexpr uint32_t NETPLAYER_STATE_ENTERING = 5;

constexpr uint32_t NETGAME_FLAG_STMODERATION = 0x400;

struct NetPlayer {
    uint32_t role = 0;
    uint32_t state = NETPLAYER_STATE_FREE;
    GameActor* pActor = nullptr;

    bool IsConnected() const { return state != NETPLAYER_STATE_FREE; }
};

constexpr uint32_t NETGAME_ACTION_IDLE = 26;  // SendAction: the actor's idle motion

struct NetGame {
    NetPlayer aPlayers[NETGAME_MAXPLAYERS];
    uint32_t localSlot = 0;
    uint32_t sessionState = 0;
    uint32_t gameFlags = 0;
    uint32_t bStorytellerMode = 0;

    NetPlayer& Local() { return aPlayers[localSlot < NETGAME_MAXPLAYERS ? localSlot : 0]; }
    const NetPlayer& Local() const { return aPlayers[localSlot < NETGAME_MAXPLAYERS ? localSlot : 0]; }
    bool IsServer() const { return Local().IsConnected() && Local().role == NETPLAYER_ROLE_SERVER; }
    bool IsClient() const { return Local().IsConnected() && Local().role == NETPLAYER_ROLE_CLIENT; }

    // Ends the session: every slot is free again.
    void Close();

    // Messages the host sends about things. The message layer is not built
    // yet: outside a session, and until it is, they send nothing.
    void SendThingCreate(GameThing* pThing, int flag);
    void SendThingDestroy(GameThing* pThing);
    int SendThingPosition(GameThing* pThing, uint32_t slot);
    void SendThingStatus(GameThing* pThing, int32_t playerId, int flag);
    void SendActorVitals(GameActor* pActor, int flag);
    void SendThingPath(GameThing* pThing);
    // Walks and tracks started or stopped on the host; a walker's flags 4
    // mark the end of its walk.
    void SendWalkerMove(GameThing* pThing, const Vector3& point, const GameSurface* pSurface,
                        float speed, uint32_t walkFlags);
    void SendTrackStart(GameThing* pThing, uint32_t frame, float speed);
    void SendTrackUpdate(GameThing* pThing, uint32_t frame, const Angles3& angles, float duration);
    void SendPlayerStats(GamePlayer* pPlayer);
    // An action of an actor the clients replay (26: its idle motion).
    void SendAction(GameActor* pActor, uint32_t action);
    // A foley played on the host: 1 when sent, 0 when either thing is
    // missing, the target has no world or this side is not the host.
    int SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t mode);
    // The pause screen on every machine while the host loads a location.
    void SendPause(uint32_t arg, uint32_t bPaused);
    // True when the actor of a player slot in game (among the first eight)
    // stands in the world: the host keeps that location loaded.
    bool HoldsPlayerInWorld(const struct GameWorld* pWorld) const;
    // The storyteller's own actor, or null outside storyteller mode.
    GameThing* GetStoryteller() const;
};

extern NetGame netGame;
