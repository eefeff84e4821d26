#pragma once
// The network session: whether this program hosts or joined, the eight
// player slots, the session's name, password and options, and what the rest
// of the game asks of it. On the host slot 0 is its own player and 1-7 its
// clients; on a client slot 0 is the host and the local player sits in the
// slot the host gave it. With no session every slot is free, so IsServer()
// and IsClient() are both false.
//
// The password is held only to open or join a session: it is never printed,
// logged or shown, and it is wiped when the session closes.

#include <cstddef>
#include <cstdint>

#include "Game/Net/netLocation.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Services/netServices.h"

class GameActor;
class GameThing;
class GamePlayer;
class SimCamera;
struct GamePlacement;
struct GameScene;
struct GameSector;
struct GameSurface;
struct GameWorld;
struct Vector3;
struct Angles3;
struct NetJoinRequest;
struct NetActionRequest;
struct RpgEffectInstance;

constexpr size_t NETGAME_SESSIONNAMELEN = 128;

// The start-operation flags a client may ask for: run, walk, only within
// reach, no walk marker. Skipping the free-space test is the host's own.
constexpr uint32_t NETGAME_CLIENT_ACTIONFLAGS = 0x1 | 0x10 | 0x20 | 0x8 | 0x200;

struct NetGame final : NetSession {
    uint32_t hostId = 0;  // the transport id of the host's player; 0 with no session
    char playerFilename[NETPLAYER_NAMELEN] = {};  // the local character's file, without extension
    uint8_t sessionGuid[16] = {};
    uint32_t maxPlayers = NETGAME_MAXPLAYERS;
    NetMessage outMessage;  // every sender builds its message here
    NetMessage inMessage;   // received messages are unpacked here
    char sessionName[NETGAME_SESSIONNAMELEN] = {};
    char password[NETGAME_SESSIONNAMELEN] = {};
    GameActor* pRememberedControl = nullptr;  // host: control before the focus moved away
    uint32_t storytellerGuid = 0;
    void* pPauseScreen = nullptr;  // client: the pause or loading screen shown
    NetPlayer aPlayers[NETGAME_MAXPLAYERS];

    NetPlayer& Player(uint32_t slot) override { return aPlayers[slot]; }
    NetPlayer& Local() override { return aPlayers[localSlot < NETGAME_MAXPLAYERS ? localSlot : 0]; }
    const NetPlayer& Local() const override { return aPlayers[localSlot < NETGAME_MAXPLAYERS ? localSlot : 0]; }
    bool IsServer() const override { return Local().IsConnected() && Local().role == NETPLAYER_ROLE_SERVER; }
    bool IsClient() const override { return Local().IsConnected() && Local().role == NETPLAYER_ROLE_CLIENT; }

    // The local character's file name; null when none was chosen.
    const char* GetPlayerFilename() const { return playerFilename[0] ? playerFilename : nullptr; }
    // A plain name only (it becomes part of a path); 0 when refused.
    int SetPlayerFilename(const char* pName);
    // The session's name and password as hosting or joining gives them (at
    // most 127 characters each; null: none).
    void SetSession(const char* pName, const char* pPassword);
    bool HasPassword() const { return password[0] != 0; }

    // Ends the session on either side: 0 when the local record was not
    // connected, else 1 with every slot free and the local record back in
    // slot 0.
    int Close();
    // Starts the session's game for the local player: the host at the
    // chronicle's revive location, a client by putting its character into
    // the party and asking for its first location.
    void Start();
    // Moves the local record to a free slot (the host's join answer names it).
    void SetLocalSlot(uint32_t slot);
    // Frees a slot: on the host the scripts hear of the departure and the
    // player's teleporters go first. 0 for a slot of 8 or above.
    int FreeSlot(uint32_t slot);
    int GetNumConnected() const;
    // The slot whose connected record has this transport id, or -1.
    int FindSlotById(uint32_t id) const;
    // Host: a client's transport player is gone. 0 for an unknown or free slot.
    int PlayerLeft(uint32_t id);
    // Host: a client's slot is let go, every other client told, and the
    // host's boxes say why (the text of pKey after the player's name).
    int DepartSlot(uint32_t slot, const char* pKey);
    // The transport's player of a slot record that is dropped (a client's
    // stream is closed).
    void DestroyTransportPlayer(uint32_t id);
    // Shares experience among the players in game (in the thing's world and
    // alive, when a thing is given); shares of 0 give nothing.
    void AwardExperience(int32_t amount, GameThing* pThing) override;
    // Host: the player table (the session state, each slot's role and state)
    // to one transport id, or with 0 to every connected client, and then each
    // connected slot's name. 0 without a session as host.
    int SendPlayerTable(uint32_t id);
    // Host: a slot's player left, to every connected client but the leaver.
    void SendPlayerLeft(uint32_t slot, uint32_t exceptId);
    // Client: the request for its first location once the game starts.
    void RequestFirstLocation();
    // The session's messages where they arrive: the player table (client),
    // a departure (a client announces only itself; the host's news frees the
    // slot, the host's own ends the game), a ping (the host answers it, the
    // client prints the round trip).
    int OnPlayerTable(NetMessage& message);
    int OnPlayerLeft(NetMessage& message);
    int OnPing(NetMessage& message);

    // The player messages (the host's: to one transport id, or with 0 to
    // every connected client): who plays a slot, its name, the figures of a
    // client's character, the start of its advancement, one discipline level
    // for a slot; a client's report of its own stats and disciplines (only
    // the changed ones when asked), five disciplines a message.
    void SendPlayerInfo(uint32_t slot, uint32_t id);
    void SendPlayerName(uint32_t slot, uint32_t id);
    void ReportPlayerStats();
    void SendAdvance(GamePlayer* pPlayer, uint32_t value) override;
    void ReportDisciplines(int bOnlyChanged);
    void SendDisciplines(const char* pName, int32_t level, uint32_t slot);
    // Reads a player message and hands it to what it does; 0 when refused.
    int ReceivePlayerMessage(NetMessage& message);

    // What the player messages do where they arrive. Each checks every field
    // (slots, GUIDs, that the sender plays the character, finite numbers)
    // and answers 0, changing nothing, for what it refuses.
    // Client: another player's slot, its character made on first sight.
    int OnPlayerInfo(const NetPlayerInfo& m);
    int OnPlayerName(const NetPlayerName& m);
    // Client: the host's figures of the local character.
    int OnHostStats(const NetPlayerStats& m);
    int OnAdvance(const NetPlayerAdvance& m);
    int OnHostDiscipline(const NetDisciplineEntry& m);
    // Host: what a client's advancement changed, from the client of a slot:
    // its figures only at the end of a turn the host gave, paid for at the
    // rules' price; its disciplines (the number set, -1 when refused) with
    // its join or inside such a turn.
    int OnClientStats(uint32_t senderSlot, const NetClientStats& m);
    int OnClientDisciplines(uint32_t senderSlot, const NetDisciplineEntry* pEntries, uint32_t count);
    // The slot's character when the slot is a connected client (1-7 on the
    // host) with a player character; else null.
    GamePlayer* ClientCharacter(uint32_t senderSlot) const;

    // Hosts a session under a name (and password, or null): 1 hosted; -2
    // the transport could not be made; -1 the address could not be set up;
    // 0 the session or the host's player could not be made.
    int Host(const char* pSessionName, const char* pHostPlayerName, const char* pPassword, uint32_t flags);
    // Joins the first session at an IPv4 address (network order): 0 joined
    // (the join request is on its way); -1 no address; -2 no session there
    // or it could not be opened; -3 no player; -4 wrong password; -5 no new
    // players. The instance GUID is not used: the first session is joined.
    int Join(const char* pPlayerName, uint32_t address, const uint8_t* pInstanceGuid, const char* pName,
             const char* pPassword);
    // The frame step: flushes the packets, then takes every received packet
    // apart and hands each message to its side's dispatcher; the number of
    // messages dispatched.
    int Update();
    // Sends what waits in this side's packets.
    void FlushPackets();
    // The dispatchers of the host (types 1-82) and of a client (1-83).
    int DispatchServer(NetMessage& message);
    int DispatchClient(NetMessage& message);
    using DispatchFn = int (NetGame::*)(NetMessage&);
    // A client asks the host to let its character in.
    void SendJoinRequest(const char* pPlayerName);

    // Routing of a built message. To the host (on the host: handled at
    // once, from the host's own player); to a connected slot; and, on the
    // host only, to the clients in game in a world, to all in game, or to
    // every connected client, each but the excepted id. 1 sent, 0 refused.
    int SendToHost(NetMessage& message, int bGuaranteed);
    int SendToSlot(NetMessage& message, uint32_t slot, int bGuaranteed);
    int SendToLocation(NetMessage& message, const GameWorld* pWorld, uint32_t exceptId, int bGuaranteed);
    int SendToAllInGame(NetMessage& message, uint32_t exceptId, int bGuaranteed);
    int SendToAll(NetMessage& message, uint32_t exceptId, int bGuaranteed);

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
    // A received message that fails a check: counted and logged; 0.
    int Refuse(const NetMessage& message, const char* pWhy);
    // The same for a message of a type from a transport id, once read.
    int Refuse(uint32_t type, uint32_t senderId, const char* pWhy);
    uint32_t numRefused = 0;


    // Host: a client's character's experience, health and base stats, to
    // the client that plays it.
    void SendPlayerStats(GamePlayer* pPlayer) override;
    // A client's ping to the host, stamped with the frame clock's last
    // reading; the answer prints the round trip.
    void SendPing() override;
    // Host: every player in game or on its way (slots 1-7), then the host's
    // own character, to a location and entry.
    void ChangeLocationAll(uint32_t location, uint32_t entry) override;
    // A swing (bThrow: a wrestling throw) and a missile fired on the host.
    void SendAttack(GameActor* pAttacker, GameThing* pTarget, const Vector3& targetPos, int bThrow) override;
    int SendMissile(GameActor* pShooter, GameThing* pProjectile, const Vector3& firePos, const Vector3& aimPos,
                    const Angles3& angles) override;
    // The pause screen on every machine while the host loads a location.
    void SendPause(uint32_t arg, uint32_t bPaused) override;
    // True when the actor of a player slot in game (among the first eight)
    // stands in the world: the host keeps that location loaded.
    bool HoldsPlayerInWorld(const GameWorld* pWorld) const override;
    // Host: a location a client's character has just left, saved as the
    // host saves its own when it leaves one; the host's current location is
    // saved when the host leaves it.
    void SaveLocationLeft(const GameWorld* pWorld);

    // Joining: the join request and its answer, the transport's own messages.
    // Host: checks a client's request in order (locked, chronicle, name,
    // a free slot, template), builds the character in the first free slot
    // and answers; a connection that holds a slot already is not answered.
    int HandleJoinRequest(NetMessage& message);
    // Host: the join result to a transport id; 1 for an acceptance.
    int AnswerJoin(uint32_t id, uint8_t result, uint8_t slot, uint32_t guid);
    // Host: the joining character of a slot made as the request says, each
    // figure within what a character may be.
    void BuildJoiningCharacter(uint32_t slot, const NetJoinRequest& request);
    // Host: the answer and the news of the new player, both ways.
    int AcceptJoin(uint32_t slot);
    // Client: the host's answer, taken only while one is awaited: accepted,
    // the local record moves to its slot and the character takes its GUID;
    // refused, the session closes.
    int HandleJoinResult(NetMessage& message);
    // The transport's own messages: a player destroyed (the host lets the
    // slot go; a client frees it, or ends the game for the host's or its
    // own), the session lost. Only from the transport itself.
    int OnSystemMessage(NetMessage& message);

    // Location changes and entering.
    // Host: moves a player's character, or the actor the host controls, to a
    // location and entry (-2: to the given end of a teleporter).
    void ChangeLocation(GameActor* pActor, uint32_t location, int32_t entry, uint32_t teleporter, uint32_t end);
    // Host: through an open exit of the location holding the actor.
    void ChangeLocationByExit(GameActor* pActor, uint32_t exit);
    // Client: the location the host sent is loaded (the main sequence's call).
    void ReportLocationLoaded(uint32_t location, int32_t entry);
    // Host: a player's character arrived at a placement; to the clients in
    // game in its world.
    void SendPlayerEnter(GameActor* pActor, const GamePlacement& placement, uint32_t location, uint32_t flag) override;
    // Host: a scene's thing slots (which: 0 the world's static scene, 1 its
    // active one) to the client with the transport id, 32 a message.
    void SendSceneState(const GameScene* pScene, uint32_t which, uint32_t id);
    // Client: asks the host to revive its character. Host: revives its own
    // fallen character at once, as it would a client's.
    void RequestRevive();
    // Host: a slot's move, to one transport id or with 0 to every connected
    // client. 1 sent.
    int SendLocationChange(uint32_t slot, uint32_t location, int32_t entry, uint32_t teleporter, uint32_t end,
                           uint32_t id);
    // Reads a location message and hands it to its handler; 0 when refused.
    int ReceiveLocationMessage(NetMessage& message);
    // Where the location messages arrive. Each checks every field and
    // answers 0, changing nothing, for what it refuses. Host: a joined
    // client's first request, its report that a location is loaded, its
    // request to be revived (from the sender's slot).
    int OnLocationRequest(uint32_t senderSlot);
    int HandleClientReady(uint32_t senderSlot, const NetClientReady& m);
    int OnReviveRequest(uint32_t senderSlot);
    // Host: a fallen (dead or humanity lost) character revived and sent to
    // the revive location; 0 for one that has not fallen.
    int ReviveAtReviveLocation(GameActor* pActor);
    // Host: the animations a thing's model holds at their end, to one
    // transport id (a player who has just arrived).
    void SendPlayingAnimations(GameThing* pThing, uint32_t id);
    // Client: a slot's move, a character's arrival, a block of scene slots,
    // the pause or loading screen.
    int OnLocationChange(const NetLocationChange& m);
    int OnPlayerEnter(const NetPlayerEnter& m);
    int OnSceneState(const NetSceneStateHead& head, const uint32_t* pGuids, uint32_t count);
    int OnPause(const NetPause& m);

    // Things on the clients as on the host. The host's sends go to one
    // transport id when given one (not 0), else to every client in game in
    // the thing's world (destruction and status of a thing in no world: to
    // every client in game). A thing flagged THING_FLAG_LOCAL never travels.
    void SendThingCreate(GameThing* pThing, uint32_t id) override;
    void SendThingDestroy(GameThing* pThing) override;
    void SendThingDestroyTo(uint32_t guid, uint32_t id);
    // 0 only without a thing: the host's move itself is done either way.
    int SendThingPosition(GameThing* pThing, uint32_t id) override;
    // id -1 or 0: every client in the world. A weapon's status goes
    // unguaranteed unless bGuaranteedWeapon.
    void SendThingStatus(GameThing* pThing, int32_t id, int bGuaranteedWeapon) override;
    // Without an id, only a player's character's or a fed-upon actor's, to
    // the player whose character it is and to the one feeding on it.
    void SendActorVitals(GameActor* pActor, uint32_t id) override;
    // Only for a thing in a world with at most NETTHING_MAXPATH points.
    void SendThingPath(GameThing* pThing) override;
    // Walks and tracks started or stopped on the host; a walker's flags 4
    // mark the end of its walk. The surface is not sent: the client walks
    // straight.
    void SendWalkerMove(GameThing* pThing, const Vector3& point, const GameSurface* pSurface,
                        float speed, uint32_t walkFlags) override;
    void SendTrackStart(GameThing* pThing, uint32_t frame, float speed) override;
    void SendTrackUpdate(GameThing* pThing, uint32_t frame, const Angles3& angles, float duration) override;
    // Motions (a motion id above 255 does not travel), sent unguaranteed;
    // with bNotToOwner the player whose character it is does not hear it.
    void SendMotion(GameThing* pThing, uint32_t motion, uint32_t flags, float speed, int bNotToOwner) override;
    // Track 0 the action track, 1 the base track; unguaranteed without an id.
    void SendAnimation(GameThing* pThing, const char* pName, uint32_t track, float speed, uint32_t flags,
                       uint32_t id);
    // pThing is carried by pAttachTo, to the carrier's world.
    void SendAttach(GameThing* pThing, GameThing* pAttachTo, int32_t node, const Vector3& offset,
                    const Angles3& angles, uint32_t flags, uint32_t id);
    // Client: asks the host about a GUID it does not know.
    void QueryThing(uint32_t guid);
    // The thing with this GUID when it lives here; else null, and a client
    // asks the host about it.
    GameThing* FindOrQuery(uint32_t guid);
    // The slot whose connected record plays the actor, or -1.
    int FindSlotByActor(const GameActor* pActor) const override;
    // Where the messages arrive. Each reads its payload whole, checks every
    // reference and number, and answers 0, changing nothing, for what it
    // refuses. The client's:
    int OnThingCreate(NetMessage& message);
    int OnThingDestroy(NetMessage& message);
    int OnThingStatus(NetMessage& message);
    int OnThingPosition(NetMessage& message);
    int OnWalkerMove(NetMessage& message);
    int OnTrackStart(NetMessage& message);
    int OnTrackUpdate(NetMessage& message);
    int OnThingPath(NetMessage& message);
    int OnActorVitals(NetMessage& message);
    int OnMotion(NetMessage& message);
    int OnAnimation(NetMessage& message);
    int OnAttach(NetMessage& message);
    // The host's: a client's query; a client's creation request is refused.
    int OnThingQuery(NetMessage& message);

    // Actors' actions, effects and states.
    // Client: asks the host to start or cancel an action of its character
    // (codes as the action modes, 21 stop feeding, 30 go on with a repeating
    // attack); an attack names the weapon's attack. Nothing on the host: a
    // request made there runs the rule directly.
    void RequestAction(uint32_t code, GameActor* pActor, GameThing* pTarget, const GameSurface* pSurface,
                       const Vector3& point, uint32_t actionFlags, uint32_t attackIndex = 0) override;
    // Host: carries out a client's request through the actor's start
    // operation: its result, or -1 when the request was dropped.
    int HandleActionRequest(uint32_t senderSlot, const NetActionRequest& request);
    // Host: what came of an actor's action (NETACTOR_EVENT_*), to the clients
    // in its world (and to a client's own character between locations).
    void SendAction(GameActor* pActor, uint32_t code, GameThing* pOther = nullptr, const Vector3* pPoint = nullptr,
                    uint8_t extra = 0) override;
    // Host: an effect instance begun or ended on an actor, to whom its
    // definition lets it go.
    void SendEffectAdd(GameActor* pActor, const RpgEffectInstance* pInstance, uint32_t duration) override;
    void SendEffectChange(GameActor* pActor, const RpgEffectInstance* pInstance, int bTellAI) override;
    // Client: asks the host to end an effect of its own character.
    void RequestEffectChange(const RpgEffectInstance* pInstance) override;
    // Host: an actor revived, to one transport id when given (not 0).
    void SendRevive(GameActor* pActor, float healthFraction, float bloodFraction, uint32_t id) override;
    // Host: a document opens for a client's character, to its slot.
    void SendReadText(uint32_t scriptGuid, uint32_t playerGuid, int32_t extra, const char* pName) override;
    // Client: the player closed a document a script opened.
    void SendReadTextClosed(uint32_t scriptGuid, uint32_t playerGuid) override;
    // Host: a foley played at a thing: 1 when sent, 0 when either thing is
    // missing, the target has no world or this side is not the host.
    int SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t mode) override;
    // Host: a sound that follows a thing, to the clients in its world.
    void SendThingSound(GameThing* pThing, uint32_t flags, float farDistance, float nearDistance, float volume,
                        int32_t extra, const char* pName) override;
    // Client: asks the host to drop a bag of its character's cash.
    void RequestDropCash(GameActor* pActor, uint32_t amount) override;
    // Host: an actor's own text (the name it was given), to one transport id
    // when given, else to its world; nothing when it has none.
    void SendThingText(GameActor* pActor, uint32_t id);
    // Where the actor messages arrive. Each reads its payload whole, checks
    // every reference and number, and answers 0, changing nothing, for what
    // it refuses. The host's:
    int OnActionRequest(NetMessage& message);
    int OnEffectCancel(NetMessage& message);
    int OnReadTextClosed(NetMessage& message);
    int OnDropCashRequest(NetMessage& message);
    // The client's:
    int OnAction(NetMessage& message);
    int OnEffectAdd(NetMessage& message);
    int OnEffectChange(NetMessage& message);
    int OnRevive(NetMessage& message);
    int OnReadText(NetMessage& message);
    int OnFoley(NetMessage& message);
    int OnThingSound(NetMessage& message);
    int OnThingText(NetMessage& message);

    // Attacks, hits, deaths and disciplines.
    // Host: a hit an actor took (the generator is reseeded from the clock
    // for it and the seed travels) and an actor's death, to the victim's
    // world.
    void SendDamage(GameThing* pAttacker, GameActor* pVictim, float amount, uint32_t damageType,
                    uint32_t damageKind) override;
    void SendActorHealth(GameActor* pVictim, GameThing* pKiller, uint32_t damageKind, uint32_t damageType,
                         float amount) override;
    // What an actor wields and wears: a client's to the host, the host's to
    // one transport id or with 0 to every client in game.
    void SendEquipment(GameActor* pActor, uint32_t id);
    // Client: asks the host to cast a discipline (of the instance given,
    // else the caster's current one) or a scroll's.
    void RequestDiscipline(GameActor* pCaster, GameThing* pTarget, const Vector3* pPoint,
                           struct RpgDisciplineInstance* pInstance, uint32_t actionFlags,
                           class GameItem* pItem) override;
    // Where the combat messages arrive: each reads and checks every field
    // and answers 0, changing nothing, for what it refuses.
    int OnAttack(NetMessage& message);
    int OnMissile(NetMessage& message);
    int OnDamage(NetMessage& message);
    int OnActorHealth(NetMessage& message);
    int OnEquipment(NetMessage& message);
    int OnDisciplineRequest(NetMessage& message);

    // Items: inventories, wearing, dropping and use.
    // Host: what an actor did with an item, to the clients (about a player's
    // character to every client in game, else to the actor's world).
    void SendItemPickup(GameActor* pActor, class GameItem* pItem) override;
    void SendItemDrop(GameActor* pActor, class GameItem* pItem, const Vector3& point) override;
    // An item under its host GUID (formerGuid: the GUID its client knew it
    // by), to one transport id or with 0 to every connected client.
    void SendItemOwner(class GameItem* pItem, uint32_t formerGuid, uint32_t location, uint32_t id);
    // Host: the owner message of every item a slot's character carries, to
    // one transport id (a player who has just joined).
    void SendInventoryOwners(uint32_t slot, uint32_t id);
    void SendInventoryAdd(GameActor* pActor, class GameItem* pItem, uint32_t location) override;
    void SendInventoryRemove(GameActor* pActor, class GameItem* pItem) override;
    void SendWear(GameActor* pActor, class GameItem* pWear, class GameItem* pTakeOff, uint32_t location);
    void SendContainerMove(GameActor* pActor, class GameItem* pIn, class GameItem* pOut);
    void SendItemUse(GameActor* pActor, class GameItem* pItem, int32_t charges) override;
    // Client: the moves of its own character's items, asked of the host: an
    // item of the joining character to be made again on the host, equip at
    // a location, take off, wear in a wear slot in place of the item there,
    // into and out of the vault (either may be null, both for a swap), use.
    void RequestItemOwner(class GameItem* pItem);
    void RequestInventoryAdd(GameActor* pActor, class GameItem* pItem, uint32_t location) override;
    void RequestInventoryRemove(GameActor* pActor, class GameItem* pItem) override;
    void RequestWear(GameActor* pActor, class GameItem* pWear, class GameItem* pTakeOff, uint32_t location);
    void RequestContainerMove(GameActor* pActor, class GameItem* pIn, class GameItem* pOut);
    void RequestItemUse(GameActor* pActor, class GameItem* pItem, int32_t charges) override;
    // Where the item messages arrive: each reads and checks every field and
    // answers 0, changing nothing, for what it refuses.
    int OnItemPickup(NetMessage& message);
    int OnItemDrop(NetMessage& message);
    int OnItemOwnerRequest(NetMessage& message);
    int OnItemOwner(NetMessage& message);
    int OnInventoryAdd(NetMessage& message);
    int OnInventoryRemove(NetMessage& message);
    int OnInventoryWear(NetMessage& message);
    int OnContainerMove(NetMessage& message);
    int OnItemUse(NetMessage& message);
    // Client: a GUID this side does not know is asked of the host; 0. The
    // actor and item a message names, each known (else asked about; 0).
    int AskAboutThing(uint32_t guid);
    int KnownActorAndItem(uint32_t actorGuid, uint32_t itemGuid, GameActor** ppActor, class GameItem** ppItem);
    // Host: a message about an actor to whom it concerns.
    int SendAboutActor(NetMessage& message, const GameActor* pActor, int bGuaranteed);

    // Chat.
    // Either side: a typed line as the controlled character's chat, to the
    // host (on the host handled at once). 0 for an empty line; a line that
    // begins with "*" runs as a player command instead (1).
    int SendChat(const char* pText);
    // Host: a line of a kind (NETCHAT_*) spoken by an actor, sent to every
    // slot that hears it; whisperSlot is the hearer of a whisper (255: none).
    // 1 when sent, 0 for a kind that is not delivered or a whisper to no one.
    int DeliverChat(uint32_t mode, const char* pText, GameActor* pSpeaker, uint32_t whisperSlot);
    // Host: a request from a connection: who sent it is the connection's
    // slot, never a field; the speaker must be that slot's own character.
    int HandleChatRequest(NetMessage& message);
    // Prints a delivered line: on a client from the host, on the host the
    // lines for its own slot.
    int HandleChat(NetMessage& message);
    // Host: a "/name text" line whispered to the slot whose name follows the
    // slash; the speaker's player hears when no slot has the name.
    int WhisperByName(uint32_t senderSlot, GameActor* pSpeaker, const char* pLine);
    // Host: a localized line for a slot's player (the host's own slot
    // prints it here).
    void TellSlot(uint32_t slot, const char* pKey, uint32_t color);

    // Sequences kept in step: texts, prints, the vault and quests.
    // The host's sends answer 0, sending nothing, when no connected client
    // slot 1-7 plays the character named (or, for the quests, when this side
    // is not the host).
    // A floating text for the player of another machine: its text key, the
    // player's character, font size, life, fades, extra lines and place.
    int SendFloatText(const char* pKey, uint32_t playerGuid, uint32_t fontSize, uint32_t life, uint32_t fadeIn,
                      uint32_t fadeOut, uint32_t lines, uint32_t x, float y);
    // A key's localized text for the player whose character is the thing
    // (the mode is not used: such a print reaches one player).
    int SendPrintKLS(const char* pKey, uint32_t thingGuid, uint32_t color, uint32_t mode) override;
    // A text (at most 200 bytes go) by print mode (NETPRINT_*), printed on
    // the host as well where the mode reaches its own character; 0 when it
    // reached no one.
    int SendPrint(const char* pText, uint32_t thingGuid, uint32_t color, uint32_t mode);
    // A key formatted with an argument text (cut to 199 characters) by
    // print mode. 0 when the caller is to print it on the host too: an empty
    // argument text (nothing sent), every client, the thing is the host's
    // own character, or the host's character is within range. 1 otherwise.
    int SendPrintFormatKLS(const char* pKey, const char* pArguments, uint32_t thingGuid, uint32_t color,
                           uint32_t mode);
    // The host opens a client's vault.
    int SendVault(uint32_t actorGuid);
    // A quest loaded on the host, to every connected client; a quest's
    // flags, to every client in game; the first quests loaded (at most
    // NETSEQUENCE_MAXQUESTS) with their flags, to a joining transport id.
    int SendQuestAdd(const char* pName) override;
    int SendQuestFlags(const char* pName, uint32_t flags) override;
    int SendQuestList(uint32_t id);
    // Client: the messages of this group as the host sends them; each
    // checks every field and answers 0, changing nothing, for what it
    // refuses.
    int ReceiveSequenceMessage(NetMessage& message);

    // Sequences kept in step: cutscenes, camera paths, conversations, shops.
    // Host: the client slot (1-7) whose character has the GUID, or -1.
    int FindClientSlotByGuid(uint32_t actorGuid) const override;
    // Host: a cutscene shot for a client's player, framed on that player's
    // camera kept here (its targets travel with it); to the end of the
    // cutscene; a camera path (the script is told when it ends). Each 1 when
    // sent, 0 when no client slot plays that character.
    int SendCameraShot(uint32_t actorGuid, uint32_t type, uint32_t variant, uint32_t distanceIndex, uint32_t bMirror,
                       const SimCamera* pCamera, uint32_t ms, uint32_t slot) override;
    int SendCameraEnd(uint32_t slot, uint32_t flag) override;
    int SendCameraPath(const char* pName, float speed, uint32_t scriptGuid, uint32_t slot);
    // Client: the host's path for this player has ended.
    void SendPathEnded(uint32_t scriptGuid) override;
    // Host: a client's player runs the conversation on its own machine (to
    // the transport id); 0 when no client slot has that id.
    int SendConversationStart(const struct RpgConversationInstance* pConversation, uint32_t id) override;
    // Client: a line reached, an answer chosen (its line and section) or
    // the end (the result and the aborted flag in their places).
    void SendConversationEvent(uint32_t event, uint32_t lineOrResult, uint32_t sectionOrAborted, uint32_t duration,
                               uint32_t speaker) override;
    // Host: a line of the conversation of a slot's player, subtitled for
    // every other player whose character stands within NETCONV_VOICERANGE
    // of that player's (the host too, for a client's line). 0 when the
    // section or line does not exist or the slot has no character.
    int SendConversationVoice(uint32_t slot, const struct RpgConversation* pConversation, int32_t section,
                              int32_t line, uint32_t speaker) override;
    // Host: a shop opens for a client's player (to the transport id), with
    // what is left of its stock; 0 when no client slot has that id.
    int SendShopOpen(GameThing* pKeeper, const struct RpgBuySellPlace* pShop, uint32_t id) override;
    // Client: the trades of the open shop, asked of the host.
    void RequestBuy(uint32_t recordId) override;
    void RequestSell(uint32_t itemGuid) override;
    void RequestShopDone() override;
    // Host: a trade made for a client's player (to the transport id); 0
    // unless that client slot trades with a shop.
    int SendBought(uint32_t recordId, uint32_t itemGuid, uint32_t id) override;
    int SendSold(uint32_t itemGuid, uint32_t id) override;
    // Where these messages arrive: each reads its payload whole, checks the
    // sender, every name, index, count and number, and answers 0, changing
    // nothing, for what it refuses.
    int OnCameraShot(NetMessage& message);
    int OnCameraEnd(NetMessage& message);
    int OnCameraPath(NetMessage& message);  // the host's path (client); a path's end (host)
    int OnConversationStart(NetMessage& message);
    int OnConversationEvent(NetMessage& message);
    int OnConversationVoice(NetMessage& message);
    int OnShopOpen(NetMessage& message);
    int OnShopTrade(NetMessage& message);  // requests on the host, results on a client

    // The storyteller's own actor: made on demand from the template
    // "storyteller", it stands where the host wants to look from.
    // The actor while the kept GUID names an actor or player; else null, and
    // the GUID is cleared.
    GameActor* GetStoryteller() override;
    // The actor (made when there is none) takes the thing's place and
    // becomes the focus and the controlled actor; 0 when there is no actor
    // or the thing stands in no sector.
    int MoveStoryteller(GameThing* pCurThing);
    // The actor (made when there is none) stands at a point of a sector and
    // becomes the controlled actor and the focus; 0 as above.
    int PlaceStoryteller(const Vector3& pos, GameSector* pSector) override;
    // The actor leaves the world (kept for the next move) and the
    // storyteller's actor list is drawn again.
    void RemoveStoryteller() override;
    // Host in storyteller mode: the controlled actor is leaving its world
    // (taken out, or for good: deleted) by other hands than the host's own
    // move, so the storyteller's actor takes its place. 1 when it did.
    int StorytellerTakesOver(GameThing* pLeaving, int bForGood) override;
    // Set while the host itself moves the actor it controls elsewhere.
    uint32_t bMovingControl = 0;
};

extern NetGame netGame;

// What the message handlers share: the actor a GUID names (null for 0, an
// unknown GUID or a thing of another kind), a thing's GUID (0 for none), and
// whether each of n numbers read off the wire is finite.
GameActor* netGame_FindActor(uint32_t guid);
uint32_t netGame_GuidOf(const GameThing* pThing);
bool netGame_Finite(const float* pValues, int n);
