#pragma once
// What the rules, the simulation, the world and the AI ask of the network
// session: whether this program hosts or joined one (IsServer, IsClient),
// the player table, the session's options and the storyteller's mode, and
// the messages the rules send (Send...) or, on a client, ask the host for
// (Request...). The session (src/Game/Net, NetGame) implements it; the rules
// reach it through netSession and never see the transport, the messages'
// layout or the lobby. With no session every slot is free, so IsServer()
// and IsClient() are both false.

#include <cstddef>
#include <cstdint>

class GameActor;
class GameItem;
class GamePlayer;
class GameThing;
class SimCamera;
struct Angles3;
struct GamePlacement;
struct GameSector;
struct GameSurface;
struct GameWorld;
struct RpgBuySellPlace;
struct RpgConversation;
struct RpgConversationInstance;
struct RpgDisciplineInstance;
struct RpgEffectInstance;
struct Vector3;

constexpr int NETGAME_MAXPLAYERS = 8;

// The game options word (gameFlags), set by the host's game creation and the
// storyteller's controls.
constexpr uint32_t NETGAME_FLAG_PASSWORD = 0x4;        // a password is asked for
constexpr uint32_t NETGAME_FLAG_LOCKED = 0x8;          // no new players
constexpr uint32_t NETGAME_FLAG_COMMSLOCKED = 0x80;    // chat locked
constexpr uint32_t NETGAME_FLAG_COMBATIVE = 0x100;     // joining characters get team 0
constexpr uint32_t NETGAME_FLAG_TRACKHUMANITY = 0x200;
constexpr uint32_t NETGAME_FLAG_STMODERATION = 0x400;
constexpr uint32_t NETGAME_FLAG_AUTOSTORYTELLER = 0x800;

// The session's state: none (or closing), forming (hosted or joined, the game
// not started), in progress (the host started it).
constexpr uint32_t NETGAME_SESSION_NONE = 0;
constexpr uint32_t NETGAME_SESSION_FORMING = 1;
constexpr uint32_t NETGAME_SESSION_INPROGRESS = 2;

constexpr uint32_t NETGAME_ACTION_IDLE = 26;  // SendAction: the actor's idle motion

constexpr uint32_t NETPLAYER_ROLE_CLIENT = 1;
constexpr uint32_t NETPLAYER_ROLE_SERVER = 2;

constexpr uint32_t NETPLAYER_STATE_FREE = 0;
constexpr uint32_t NETPLAYER_STATE_JOINED = 2;
constexpr uint32_t NETPLAYER_STATE_READY = 3;
constexpr uint32_t NETPLAYER_STATE_INGAME = 4;
constexpr uint32_t NETPLAYER_STATE_ENTERING = 5;

constexpr size_t NETPLAYER_NAMELEN = 32;

// A slot of the player table: who plays there and with which character.
struct NetPlayerSlot {
    uint32_t role = 0;
    uint32_t state = NETPLAYER_STATE_FREE;
    uint32_t id = 0;       // the transport's id of the player; 0 when none
    uint32_t teleporter = 0;     // host: the teleporter the player travels through
    uint32_t teleporterEnd = 0;  // host: which end of it (0 or 1)
    char name[NETPLAYER_NAMELEN] = {};
    GameActor* pActor = nullptr;  // the character, a player thing
    SimCamera* pCamera = nullptr;  // the player's own camera, owned from Attach to Drop
    RpgConversationInstance* pConversation = nullptr;  // host: the talk it is in
    RpgBuySellPlace* pShop = nullptr;                   // host: the shop it trades with
    uint32_t reserved = 0;  // travels in the player table; always 0 on the host
    uint32_t location = 0;  // host: the location it goes to or is in
    int32_t entry = 0;      // host: the entry there; -2 through the teleporter above

    bool IsConnected() const { return state != NETPLAYER_STATE_FREE; }
};

// The events the host tells the clients of.
constexpr uint32_t NETACTOR_EVENT_CANCEL = 0;
constexpr uint32_t NETACTOR_EVENT_FEEDSTART = 8;
constexpr uint32_t NETACTOR_EVENT_UNSTAKED = 15;
constexpr uint32_t NETACTOR_EVENT_STAKED = 19;
constexpr uint32_t NETACTOR_EVENT_FEEDSTOP = 21;
constexpr uint32_t NETACTOR_EVENT_FRENZY = 23;
constexpr uint32_t NETACTOR_EVENT_UNFRENZY = 24;
constexpr uint32_t NETACTOR_EVENT_BEHEAD = 25;
constexpr uint32_t NETACTOR_EVENT_IDLE = 26;
constexpr uint32_t NETACTOR_EVENT_GIBS = 27;
constexpr uint32_t NETACTOR_EVENT_DRAINED = 28;
constexpr uint32_t NETACTOR_EVENT_REFUSED = 29;
constexpr uint32_t NETACTOR_EVENT_FEEDREFUSED = 31;

// The conversation events a client reports.
enum : uint8_t {
    NETCONV_EVENT_REACHED = 0,
    NETCONV_EVENT_CHOSEN = 1,
    NETCONV_EVENT_ENDED = 2,
};

// The character the local player chose for network play; null before a choice.
extern GamePlayer* netPlayer_pLocalPlayer;
// Writes the player's file under the session's player file name. The file
// is written whole beside the old one and only then put in its place, so a
// failed write keeps the character that was there. 1 on success.
int netPlayer_SaveCharacter(GamePlayer* pPlayer);
// The online or network lobby is open (a game is being chosen or formed).
bool netLobby_IsOpen();

class NetSession {
public:
    uint32_t localSlot = 0;
    uint32_t sessionState = NETGAME_SESSION_NONE;
    uint32_t gameFlags = 0;  // NETGAME_FLAG_...
    uint32_t bStorytellerMode = 0;  // the storyteller's bar is shown

    virtual bool IsServer() const = 0;
    virtual bool IsClient() const = 0;
    // The local player's slot record.
    virtual NetPlayerSlot& Local() = 0;
    virtual const NetPlayerSlot& Local() const = 0;
    // A slot of the table, 0 to NETGAME_MAXPLAYERS - 1.
    virtual NetPlayerSlot& Player(uint32_t slot) = 0;

    // Every slot of the table in order, for a range-for.
    struct Slots {
        NetSession* pSession;
        struct Iterator {
            NetSession* pSession;
            uint32_t slot;
            NetPlayerSlot& operator*() const { return pSession->Player(slot); }
            Iterator& operator++()
            {
                ++slot;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return slot != other.slot; }
        };
        Iterator begin() const { return {pSession, 0}; }
        Iterator end() const { return {pSession, NETGAME_MAXPLAYERS}; }
    };
    Slots Players() { return {this}; }

    // Shares experience among the players in game (in the thing's world and
    // alive, when a thing is given); shares of 0 give nothing.
    virtual void AwardExperience(int32_t amount, GameThing* pThing) = 0;
    // Host: every player in game or on its way (slots 1-7), then the host's
    // own character, to a location and entry.
    virtual void ChangeLocationAll(uint32_t location, uint32_t entry) = 0;
    // Sequences kept in step: cutscenes, camera paths, conversations, shops.
    // Host: the client slot (1-7) whose character has the GUID, or -1.
    virtual int FindClientSlotByGuid(uint32_t actorGuid) const = 0;
    // The slot whose connected record plays the actor, or -1.
    virtual int FindSlotByActor(const GameActor* pActor) const = 0;
    // The storyteller's own actor: made on demand from the template
    // "storyteller", it stands where the host wants to look from.
    // The actor while the kept GUID names an actor or player; else null, and
    // the GUID is cleared.
    virtual GameActor* GetStoryteller() = 0;
    // True when the actor of a player slot in game (among the first eight)
    // stands in the world: the host keeps that location loaded.
    virtual bool HoldsPlayerInWorld(const GameWorld* pWorld) const = 0;
    // The actor (made when there is none) stands at a point of a sector and
    // becomes the controlled actor and the focus; 0 as above.
    virtual int PlaceStoryteller(const Vector3& pos, GameSector* pSector) = 0;
    // The actor leaves the world (kept for the next move) and the
    // storyteller's actor list is drawn again.
    virtual void RemoveStoryteller() = 0;
    // Actors' actions, effects and states.
    // Client: asks the host to start or cancel an action of its character
    // (codes as the action modes, 21 stop feeding, 30 go on with a repeating
    // attack); an attack names the weapon's attack. Nothing on the host: a
    // request made there runs the rule directly.
    virtual void RequestAction(uint32_t code, GameActor* pActor, GameThing* pTarget, const GameSurface* pSurface,
                               const Vector3& point, uint32_t actionFlags, uint32_t attackIndex = 0) = 0;
    // Client: the trades of the open shop, asked of the host.
    virtual void RequestBuy(uint32_t recordId) = 0;
    // Client: asks the host to cast a discipline (of the instance given,
    // else the caster's current one) or a scroll's.
    virtual void RequestDiscipline(GameActor* pCaster, GameThing* pTarget, const Vector3* pPoint,
                                   struct RpgDisciplineInstance* pInstance, uint32_t actionFlags,
                                   class GameItem* pItem) = 0;
    // Client: asks the host to drop a bag of its character's cash.
    virtual void RequestDropCash(GameActor* pActor, uint32_t amount) = 0;
    // Client: asks the host to end an effect of its own character.
    virtual void RequestEffectChange(const RpgEffectInstance* pInstance) = 0;
    virtual void RequestInventoryAdd(GameActor* pActor, class GameItem* pItem, uint32_t location) = 0;
    virtual void RequestInventoryRemove(GameActor* pActor, class GameItem* pItem) = 0;
    virtual void RequestItemUse(GameActor* pActor, class GameItem* pItem, int32_t charges) = 0;
    virtual void RequestSell(uint32_t itemGuid) = 0;
    virtual void RequestShopDone() = 0;
    // Host: what came of an actor's action (NETACTOR_EVENT_*), to the clients
    // in its world (and to a client's own character between locations).
    virtual void SendAction(GameActor* pActor, uint32_t code, GameThing* pOther = nullptr,
                            const Vector3* pPoint = nullptr, uint8_t extra = 0) = 0;
    virtual void SendActorHealth(GameActor* pVictim, GameThing* pKiller, uint32_t damageKind, uint32_t damageType,
                                 float amount) = 0;
    // Without an id, only a player's character's or a fed-upon actor's, to
    // the player whose character it is and to the one feeding on it.
    virtual void SendActorVitals(GameActor* pActor, uint32_t id) = 0;
    virtual void SendAdvance(GamePlayer* pPlayer, uint32_t value) = 0;
    // A swing (bThrow: a wrestling throw) and a missile fired on the host.
    virtual void SendAttack(GameActor* pAttacker, GameThing* pTarget, const Vector3& targetPos, int bThrow) = 0;
    // Host: a trade made for a client's player (to the transport id); 0
    // unless that client slot trades with a shop.
    virtual int SendBought(uint32_t recordId, uint32_t itemGuid, uint32_t id) = 0;
    virtual int SendCameraEnd(uint32_t slot, uint32_t flag) = 0;
    // Host: a cutscene shot for a client's player, framed on that player's
    // camera kept here (its targets travel with it); to the end of the
    // cutscene; a camera path (the script is told when it ends). Each 1 when
    // sent, 0 when no client slot plays that character.
    virtual int SendCameraShot(uint32_t actorGuid, uint32_t type, uint32_t variant, uint32_t distanceIndex,
                               uint32_t bMirror, const SimCamera* pCamera, uint32_t ms, uint32_t slot) = 0;
    // Client: a line reached, an answer chosen (its line and section) or
    // the end (the result and the aborted flag in their places).
    virtual void SendConversationEvent(uint32_t event, uint32_t lineOrResult, uint32_t sectionOrAborted,
                                       uint32_t duration, uint32_t speaker) = 0;
    // Host: a client's player runs the conversation on its own machine (to
    // the transport id); 0 when no client slot has that id.
    virtual int SendConversationStart(const struct RpgConversationInstance* pConversation, uint32_t id) = 0;
    // Host: a line of the conversation of a slot's player, subtitled for
    // every other player whose character stands within NETCONV_VOICERANGE
    // of that player's (the host too, for a client's line). 0 when the
    // section or line does not exist or the slot has no character.
    virtual int SendConversationVoice(uint32_t slot, const struct RpgConversation* pConversation, int32_t section,
                                      int32_t line, uint32_t speaker) = 0;
    // Attacks, hits, deaths and disciplines.
    // Host: a hit an actor took (the generator is reseeded from the clock
    // for it and the seed travels) and an actor's death, to the victim's
    // world.
    virtual void SendDamage(GameThing* pAttacker, GameActor* pVictim, float amount, uint32_t damageType,
                            uint32_t damageKind) = 0;
    // Host: an effect instance begun or ended on an actor, to whom its
    // definition lets it go.
    virtual void SendEffectAdd(GameActor* pActor, const RpgEffectInstance* pInstance, uint32_t duration) = 0;
    virtual void SendEffectChange(GameActor* pActor, const RpgEffectInstance* pInstance, int bTellAI) = 0;
    // Host: a foley played at a thing: 1 when sent, 0 when either thing is
    // missing, the target has no world or this side is not the host.
    virtual int SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t mode) = 0;
    virtual void SendInventoryAdd(GameActor* pActor, class GameItem* pItem, uint32_t location) = 0;
    virtual void SendInventoryRemove(GameActor* pActor, class GameItem* pItem) = 0;
    virtual void SendItemDrop(GameActor* pActor, class GameItem* pItem, const Vector3& point) = 0;
    // Items: inventories, wearing, dropping and use.
    // Host: what an actor did with an item, to the clients (about a player's
    // character to every client in game, else to the actor's world).
    virtual void SendItemPickup(GameActor* pActor, class GameItem* pItem) = 0;
    virtual void SendItemUse(GameActor* pActor, class GameItem* pItem, int32_t charges) = 0;
    virtual int SendMissile(GameActor* pShooter, GameThing* pProjectile, const Vector3& firePos,
                            const Vector3& aimPos, const Angles3& angles) = 0;
    // Motions (a motion id above 255 does not travel), sent unguaranteed;
    // with bNotToOwner the player whose character it is does not hear it.
    virtual void SendMotion(GameThing* pThing, uint32_t motion, uint32_t flags, float speed, int bNotToOwner) = 0;
    // Client: the host's path for this player has ended.
    virtual void SendPathEnded(uint32_t scriptGuid) = 0;
    // The pause screen on every machine while the host loads a location.
    virtual void SendPause(uint32_t arg, uint32_t bPaused) = 0;
    // A client's ping to the host, stamped with the frame clock's last
    // reading; the answer prints the round trip.
    virtual void SendPing() = 0;
    // Host: a player's character arrived at a placement; to the clients in
    // game in its world.
    virtual void SendPlayerEnter(GameActor* pActor, const GamePlacement& placement, uint32_t location,
                                 uint32_t flag) = 0;
    // Host: a client's character's experience, health and base stats, to
    // the client that plays it.
    virtual void SendPlayerStats(GamePlayer* pPlayer) = 0;
    // A key's localized text for the player whose character is the thing
    // (the mode is not used: such a print reaches one player).
    virtual int SendPrintKLS(const char* pKey, uint32_t thingGuid, uint32_t color, uint32_t mode) = 0;
    // A quest loaded on the host, to every connected client; a quest's
    // flags, to every client in game; the first quests loaded (at most
    // NETSEQUENCE_MAXQUESTS) with their flags, to a joining transport id.
    virtual int SendQuestAdd(const char* pName) = 0;
    virtual int SendQuestFlags(const char* pName, uint32_t flags) = 0;
    // Host: a document opens for a client's character, to its slot.
    virtual void SendReadText(uint32_t scriptGuid, uint32_t playerGuid, int32_t extra, const char* pName) = 0;
    // Client: the player closed a document a script opened.
    virtual void SendReadTextClosed(uint32_t scriptGuid, uint32_t playerGuid) = 0;
    // Host: an actor revived, to one transport id when given (not 0).
    virtual void SendRevive(GameActor* pActor, float healthFraction, float bloodFraction, uint32_t id) = 0;
    // Host: a shop opens for a client's player (to the transport id), with
    // what is left of its stock; 0 when no client slot has that id.
    virtual int SendShopOpen(GameThing* pKeeper, const struct RpgBuySellPlace* pShop, uint32_t id) = 0;
    virtual int SendSold(uint32_t itemGuid, uint32_t id) = 0;
    // Things on the clients as on the host. The host's sends go to one
    // transport id when given one (not 0), else to every client in game in
    // the thing's world (destruction and status of a thing in no world: to
    // every client in game). A thing flagged THING_FLAG_LOCAL never travels.
    virtual void SendThingCreate(GameThing* pThing, uint32_t id) = 0;
    virtual void SendThingDestroy(GameThing* pThing) = 0;
    // Only for a thing in a world with at most NETTHING_MAXPATH points.
    virtual void SendThingPath(GameThing* pThing) = 0;
    // 0 only without a thing: the host's move itself is done either way.
    virtual int SendThingPosition(GameThing* pThing, uint32_t id) = 0;
    // Host: a sound that follows a thing, to the clients in its world.
    virtual void SendThingSound(GameThing* pThing, uint32_t flags, float farDistance, float nearDistance,
                                float volume, int32_t extra, const char* pName) = 0;
    // id -1 or 0: every client in the world. A weapon's status goes
    // unguaranteed unless bGuaranteedWeapon.
    virtual void SendThingStatus(GameThing* pThing, int32_t id, int bGuaranteedWeapon) = 0;
    virtual void SendTrackStart(GameThing* pThing, uint32_t frame, float speed) = 0;
    virtual void SendTrackUpdate(GameThing* pThing, uint32_t frame, const Angles3& angles, float duration) = 0;
    // Walks and tracks started or stopped on the host; a walker's flags 4
    // mark the end of its walk. The surface is not sent: the client walks
    // straight.
    virtual void SendWalkerMove(GameThing* pThing, const Vector3& point, const GameSurface* pSurface, float speed,
                                uint32_t walkFlags) = 0;
    // Host in storyteller mode: the controlled actor is leaving its world
    // (taken out, or for good: deleted) by other hands than the host's own
    // move, so the storyteller's actor takes its place. 1 when it did.
    virtual int StorytellerTakesOver(GameThing* pLeaving, int bForGood) = 0;

protected:
    ~NetSession() = default;
};

// The session, as the rules see it.
extern NetSession& netSession;
