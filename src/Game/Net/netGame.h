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
constexpr uint32_t NETGAME_FLAG_AUTOSTORYTELLER = 0x800;

struct NetPlayer {
    uint32_t role = 0;
    uint32_t state = NETPLAYER_STATE_FREE;
    GameActor* pActor = nullptr;

    bool IsConnected() const { return state != NETPLAYER_STATE_FREE; }
};

constexpr uint32_t NETGAME_ACTION_IDLE = 26;  // SendAction: the actor's idle motion

// An action request as a client's connection delivers it. Who sent it is
// the connection's slot, never a field of the message.
struct NetActionRequest {
    uint32_t code = 0;        // the action: 0 cancel, 1 move, 3 pick up, 4 activate, 14 use an item at a point
    uint32_t actorGuid = 0;   // the actor that is to act
    uint32_t targetGuid = 0;  // the thing acted on, 0 for none
    uint32_t itemGuid = 0;    // an item or weapon the actor uses, 0 for none
    uint32_t surfaceId = 0;   // the surface of the point (NETGAME_NOSURFACE: none)
    float point[3] = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
};
constexpr uint32_t NETGAME_NOSURFACE = 0xFFFFFFFF;
// The start-operation flags a client may ask for: run, walk, only within
// reach, no walk marker. Skipping the free-space test is the host's own.
constexpr uint32_t NETGAME_CLIENT_ACTIONFLAGS = 0x1 | 0x10 | 0x20 | 0x8 | 0x200;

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

    // The host's checks of a request from a connection, for every message
    // that asks the host to act. Each answers null when the request may not
    // go on; the caller then drops it with Refuse().
    // The actor a request names, when the sender's player controls it.
    GameActor* CheckSenderActor(uint32_t senderSlot, uint32_t actorGuid) const;
    // An item or weapon the actor carries or holds.
    class GameItem* CheckHeldItem(const GameActor* pActor, uint32_t itemGuid) const;
    // A thing that stands in the actor's world and is not destroyed.
    GameThing* CheckTarget(const GameActor* pActor, uint32_t targetGuid) const;
    // A dropped request is counted, never asserted: the game goes on.
    void Refuse() { ++numRefused; }
    // Carries out a client's action request through the actor's start
    // operation: its result, or -1 when the request was refused.
    int HandleActionRequest(uint32_t senderSlot, const NetActionRequest& request);
    uint32_t numRefused = 0;

    // A client asks the host to start or cancel an action (codes as the
    // action modes). The message layer is not built: nothing is sent yet.
    void RequestAction(uint32_t code, GameActor* pActor, GameThing* pTarget, const GameSurface* pSurface,
                       const Vector3& point, uint32_t actionFlags);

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
    // A client's item moves the host decides: an item out of or into the
    // vault (either may be null, both for a swap), and wearing an item in a
    // wear slot in place of what it holds; the host opens a client's vault.
    // Nothing is sent until the message layer is built.
    void RequestContainerMove(class GameItem* pTakeOut, class GameItem* pPutIn);
    void RequestWear(class GameItem* pItem, uint32_t gridId);
    void SendVault(uint32_t playerGuid);
    // Chat: a client sends its line to the host, the host delivers a line of
    // an actor (bMarked: it began with "!"); a client's ping; the host moves
    // every player to a location. Nothing is sent until the message layer is
    // built.
    void SendChat(const char* pText);
    void DeliverChat(GameActor* pActor, const char* pText, int bMarked, uint32_t target);
    void SendPing();
    void ChangeLocationAll(uint32_t location, uint32_t entry);
    // A swing (bThrow: a wrestling throw) and a missile fired on the host.
    void SendAttack(GameActor* pAttacker, GameThing* pTarget, const Vector3& targetPos, int bThrow);
    int SendMissile(GameActor* pShooter, GameThing* pProjectile, const Vector3& firePos, const Vector3& aimPos,
                    const Angles3& angles);
    // An action of an actor the clients replay (26: its idle motion).
    void SendAction(GameActor* pActor, uint32_t action);
    // A client asks the host to drop a bag of its cash.
    void RequestDropCash(GameActor* pActor, uint32_t amount);
    // A foley played on the host: 1 when sent, 0 when either thing is
    // missing, the target has no world or this side is not the host.
    int SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t mode);
    // The pause screen on every machine while the host loads a location.
    void SendPause(uint32_t arg, uint32_t bPaused);
    // A floating text for the player of another machine: its text key, the
    // player's character, font size, life, fades, extra lines and place.
    void SendFloatText(const char* pKey, uint32_t playerGuid, uint32_t fontSize, uint32_t life, uint32_t fadeIn,
                       uint32_t fadeOut, uint32_t lines, uint32_t x, float y);
    // True when the actor of a player slot in game (among the first eight)
    // stands in the world: the host keeps that location loaded.
    bool HoldsPlayerInWorld(const struct GameWorld* pWorld) const;
    // The storyteller's own actor, or null outside storyteller mode.
    GameThing* GetStoryteller() const;
};

extern NetGame netGame;
