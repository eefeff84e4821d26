#pragma once
// Things: every object that lives in a world (characters, items, props,
// regions, projectiles, containers, explosions).
//
// A thing is made from a template by the factory of its kind, given a GUID,
// placed into a world and a sector and activated once. Nobody frees a thing
// directly: Destroy only marks it, and the thing's own next update runs its
// Delete slot, which tears it down in a fixed order and frees the record, so
// every pointer taken during a frame stays good until that update. A
// destroyed thing that nothing updates (in no world, carried by nobody) waits
// on a list of this module instead, freed at the end of the frame
// (gameThing_FreePending) and at shutdown; Delete takes a thing off it.

#include <cstdint>

#include "Gameutil/gameutilTemplate.h"
#include "Render/rasterLib.h"
#include "math/mathMatrix.h"

struct GameWorld;
class UiTextBox;
struct GameSector;
struct GameSurface;
struct GameScene;
struct GameTemplate;
struct GameTemplateModifier;
struct GameFoleySet;
struct GameMotionSet;
struct RenderModelInstance;
class GameSaveCursor;
struct RenderMaterial;
struct SimEmitter;
struct SimAttachment;
struct SimCollisionHit;
struct GamePathPoint;
struct CodexScript;
struct CodexCapture;
struct WorldRenderView;

enum : uint32_t {
    THING_TYPE_ACTOR = 0,
    THING_TYPE_ITEM = 1,
    THING_TYPE_PROP = 2,
    THING_TYPE_REGION = 3,
    THING_TYPE_PROJECTILE = 4,
    THING_TYPE_WEAPON = 5,
    THING_TYPE_ARMOR = 6,
    THING_TYPE_PLAYER = 7,
    THING_TYPE_CONTAINER = 8,
    THING_TYPE_BASE = 9,
    THING_TYPE_EXPLOSION = 10,
    THING_TYPE_NUMTYPES = 11,
};

enum : uint32_t {
    THING_MOVE_NONE = 0,
    THING_MOVE_WALK = 1,
    THING_MOVE_TRACK = 2,
    THING_MOVE_PHYSICS = 3,
};

// Thing flags (GameThing::flags).
constexpr uint32_t THING_FLAG_NOSAVE = 0x1;
constexpr uint32_t THING_FLAG_SAVEOFFLINEONLY = 0x2;
constexpr uint32_t THING_FLAG_NOTPICKABLE = 0x40;
constexpr uint32_t THING_FLAG_LIGHTON = 0x80;
constexpr uint32_t THING_FLAG_LOCAL = 0x100;
constexpr uint32_t THING_FLAG_NOCOLLIDE = 0x200;
constexpr uint32_t THING_FLAG_TOUCH = 0x400;
constexpr uint32_t THING_FLAG_NOREGIONEVENTS = 0x1000;
constexpr uint32_t THING_FLAG_BLOCKSSIGHT = 0x2000;
constexpr uint32_t THING_FLAG_BLOCKSBLAST = 0x4000;
constexpr uint32_t THING_FLAG_PLACEONSELF = 0x8000;
constexpr uint32_t THING_FLAG_NEEDSPERCEPTION1 = 0x10000;
constexpr uint32_t THING_FLAG_NEEDSPERCEPTION4 = 0x20000;
constexpr uint32_t THING_FLAG_NOFOLEY = 0x40000;
constexpr uint32_t THING_FLAG_TIMEDANIMS = 0x800000;
constexpr uint32_t THING_FLAG_DESTROYED = 0x1000000;
constexpr uint32_t THING_FLAG_HELD = 0x2000000;
constexpr uint32_t THING_FLAG_MIXERBOUND = 0x4000000;
constexpr uint32_t THING_FLAG_NOBLOCKWALK = 0x8000000;
constexpr uint32_t THING_FLAG_FINALIZED = 0x10000000;
constexpr uint32_t THING_FLAG_SENDSTATUS = 0x20000000;
constexpr uint32_t THING_FLAG_SENDPATH = 0x40000000;
constexpr uint32_t THING_FLAG_ACTORCHANGED = 0x80000000;

constexpr uint32_t GAMETHING_HOSTGUIDBIT = 0x40000000;

// Render flags (GameThing::renderFlags): the "create" motion plays again when
// the thing's visuals are restored.
constexpr uint32_t THING_RENDER_REPLAYCREATE = 0x100;

// One stop of a track mover: orientation angles x, y, z, then position.
struct GameFrame {
    float angles[3];
    float position[3];
};
static_assert(sizeof(GameFrame) == 24);

// The move block of a physics mover (72 bytes in save streams).
struct GamePhysicsState {
    uint32_t flags;  // 0x1 gravity acts, 0x8 at rest
    Vector3 velocity;
    Vector3 rotVelocity;
    uint32_t word0;
    float elasticity;
    uint32_t word1[2];
    float zero[3];
    float gravity;
    Vector3 lastDelta;
};
static_assert(sizeof(GamePhysicsState) == 72);

constexpr uint32_t PHYSICS_FLAG_GRAVITY = 0x1;
constexpr uint32_t PHYSICS_FLAG_ATREST = 0x8;

// A walker's move state (simWalker). The route's points are the walker's own
// and are freed by Free; Clear forgets them without freeing.
struct SimWalkState {
    uint32_t walkFlags;
    Vector3 target;     // the point walked to now
    Vector3 direction;  // unit, toward target
    float remaining;    // distance left to target
    float speed;        // units per second
    uint32_t numRoutePoints;
    uint32_t routeCapacity;
    GamePathPoint* aRoutePoints;
    Vector3 finalGoal;
    GameSurface* pFinalGoalSurf;
    uint32_t pauseUntil;  // game time, ms
    Vector3 storedGoal;   // the goal to return to after a detour
    GameSurface* pStoredGoalSurf;
    uint32_t waypointIndex;
    uint32_t numDetours;  // detours of this walk so far
    uint32_t numWaits;    // waits since the last step behind someone walking away

    void Clear();
    void Free();
};

constexpr uint32_t THING_WALKER_WALKING = 0x1;
constexpr uint32_t THING_WALKER_ROUTE = 0x2;
constexpr uint32_t THING_WALKER_HOSTEND = 0x4;
constexpr uint32_t THING_WALKER_DETOUR = 0x8;
constexpr uint32_t THING_WALKER_WAITED = 0x40;
constexpr uint32_t THING_WALKER_PAUSED = 0x2000;
constexpr uint32_t THING_WALKER_STOPMASK = 0x202F;

// A track mover's move state (simWalker).
struct SimTrackState {
    uint32_t trackFlags;  // 0x1 moving, 0x4 pivot swing
    float pivotAxes[9];   // the matrix's axes when the swing began
    Vector3 pivotOffset;  // position - pivot
    Vector3 pivot;
    Vector3 startPos;
    Vector3 posDelta;
    Angles3 startAngles;
    Angles3 angleDelta;
    Angles3 angles;  // the mover's orientation now
    float progress;  // 0 ... 1
    float rate;      // progress per second
    uint32_t targetFrame;
    uint32_t currentFrame;
    uint32_t word;
};
static_assert(sizeof(SimTrackState) == 144);

constexpr uint32_t THING_TRACK_MOVING = 0x1;
constexpr uint32_t THING_TRACK_PIVOT = 0x4;

// The move block holds one of a walker's, a track mover's or a physics
// mover's state, by moveType, read through WalkState and TrackState.
union GameMoveBlock {
    GamePhysicsState physics;
    alignas(8) uint8_t track[144];
    alignas(8) uint8_t walk[256];
};
static_assert(sizeof(SimWalkState) <= sizeof(GameMoveBlock));

struct GameDynamicLight {
    uint32_t flags = 0;
    RenderMaterial* pMaterial = nullptr;  // counted reference
    RenderLight light = {};
    int32_t bone = -1;  // -1: the thing's origin
    Vector3 offset = {0.0f, 0.0f, 0.0f};
};

// GameThing::PlaceNear flags.
constexpr uint32_t GAMETHING_PLACE_PLACE = 0x1;        // place the thing on the spot found
constexpr uint32_t GAMETHING_PLACE_NOOUTPUT = 0x2;     // do not fill the out sector and matrix
constexpr uint32_t GAMETHING_PLACE_NOBLOCKTEST = 0x8;  // the first spot with a floor, blocked or not
constexpr uint32_t GAMETHING_PLACE_DROP = 0xB;         // dropping beside a thing: all three

// A thing's place: a sector and a matrix.
struct GamePlacement {
    GameSector* pSector;
    Matrix34 matrix;
};

class GameThing {
public:
    GameThing();
    virtual ~GameThing();
    GameThing(const GameThing&) = delete;
    GameThing& operator=(const GameThing&) = delete;

    // Virtual slots in their fixed order.
    virtual void Delete();
    virtual int Save(uint32_t file);
    // Reads the rest of the thing's record (after its tag, GUID and template)
    // through the record's own cursor.
    virtual int Load(GameSaveCursor& in, GameWorld* pWorld, GameScene* pScene);
    virtual int HitThing(GameThing* pThing, SimCollisionHit* pHit);
    virtual int HitSurface(GameSurface* pSurface, SimCollisionHit* pHit);

    // The scripts that hear a thing go are told first in every kind's Delete.
    void TellScriptsOfDeletion();

    uint32_t GetType() const { return type; }
    uint32_t GetGUID() const { return guid; }
    GameWorld* GetWorld() const { return pWorld; }
    GameSector* GetSector() const { return pSector; }
    bool IsActor() const { return type == THING_TYPE_ACTOR || type == THING_TYPE_PLAYER; }
    bool IsPlayer() const { return type == THING_TYPE_PLAYER; }
    bool IsItem() const { return type == THING_TYPE_ITEM || type == THING_TYPE_WEAPON || type == THING_TYPE_ARMOR; }
    bool IsWeapon() const { return type == THING_TYPE_WEAPON; }
    bool IsArmor() const { return type == THING_TYPE_ARMOR; }
    bool IsDestroyed() const { return (flags & THING_FLAG_DESTROYED) != 0; }

    // The per-frame step (the simulation's): expiry, deletion of a destroyed
    // thing, then the thing's own work. The kinds with work of their own
    // override it and run their steps between UpdateStart and UpdateFinish.
    virtual void Update();

    // True when neither a world nor a carrier will update the thing again;
    // such a thing, once destroyed, waits on the pending list.
    bool HasNoUpdater() const;
    bool IsPending() const { return bPending; }

    int AssignGUID();
    void SetGUID(uint32_t newGUID);
    void Finalize();
    void RestoreVisuals();
    uint32_t Destroy(int bNoDestroySpawn);
    void ReleaseHolders();

    int AddToWorld(GameWorld* pNewWorld);
    int RemoveFromWorld();
    int AddToSector(GameSector* pNewSector);
    int UnlinkFromSector();
    int SetSector(GameSector* pNewSector);
    int PlaceInWorld(GameWorld* pNewWorld, GameSector* pInSector, const Matrix34& m);
    int TeleportTo(GameWorld* pNewWorld, const GamePlacement& placement);
    int PlaceNear(GameThing* pTarget, float distance, GameSector** ppOutSector, Matrix34* pOutMatrix, uint32_t placeFlags);
    // The floor under the thing (pFloor), searched again when forced or
    // when the cached one no longer lies under it; 1 when it stands on one.
    int UpdateFloor(int bForce);
    // The floor surface under a point, or null (a ray down from 50 above).
    GameSurface* FindFloor(const Vector3& point);

    int AllocateDynamicLight(int bMaterial);
    void ClearDynamicLight();
    // On a host: a light that came, went or changed after the thing was made
    // is sent with its status at its next update.
    void MarkLightNews();
    void UpdateDynamicLight();

    // Motions of the thing's motion set on its model (gameMotion): the length
    // in whole ms, or -1 when nothing could be played. The action track
    // (bBase 0) drops the motion partner; a paired action motion sets it.
    int32_t PlayMotion(uint32_t id, int bBase, float rate);
    int32_t PlayMotionByIndex(int index, int bBase, float rate);
    int32_t PlayActionMotion(GameThing* pPartner, uint32_t id, int bBase, float rate);
    int32_t PlayMotionIndexWith(int index, int bBase, float rate, uint32_t extraFlags, GameThing* pPartner,
                                int bSetPartner);

    // World drawing (worldRender, worldEffects); flags bit 0: the mirror pass.
    void Render(const WorldRenderView* pCamera, uint32_t renderPassFlags);
    void UpdateHalo(const WorldRenderView* pCamera);
    void AddTwinkle(const WorldRenderView* pCamera);

    const char* GetName() const;
    uint32_t GetNumCaptures() const;
    int32_t GetMinPerception() const;
    // Whether the local player may pick or target the thing now.
    int IsVisibleToPlayer() const;
    // The action a click of the controlled actor on the thing starts (the
    // role-playing rules'); 0 for none.
    uint32_t GetDefaultAction() const;
    // The rollover lines of the thing (rpgRollover): its title and, when a
    // detail box is given, the lines under it.
    void FillRollover(UiTextBox* pTitle, UiTextBox* pDetail);

    // Template modifiers of the categories every thing takes.
    // Plays a foley mode of the thing's set at pAt (or at itself); with
    // bSend a host tells the clients.
    int PlayFoley(uint32_t mode, GameThing* pAt, uint32_t* pOutHandle, int bSend);
    int SetFoley(const char* name);

    // Things carried on a bone or the origin (simAttachment).
    int Attach(GameThing* pThingToAttach, int32_t bone, const Vector3& offset, const Angles3& angles, uint32_t attachFlags);
    int Detach(GameThing* pThingToDetach);
    void DetachAll();
    uint32_t GetNumAttachments() const;
    GameThing* GetNthAttachment(uint32_t n) const;
    void UpdateAttachments();

    // Motion queries and turns (simKeyframe).
    void LookAtPos(const Vector3& point, int bSend);
    bool IsMoving() const;
    void StopMoving();

    // Placement (simThing): the sector, floor and regions follow every move.
    void SetPos(const Vector3& newPos);
    void SetMatrix(const Matrix34& newMat);
    void UpdateRegions();
    void CheckTouch();
    int IsWithinRange(const GameThing* pOther, float range) const;
    // Where shots aim: the position raised by half the height of a cylinder,
    // else by half the radius.
    void GetAimPoint(Vector3* pOut) const;
    int IsVisibleTo(GameThing* pViewer);

    // Walking, tracks and the physics step (simWalker).
    SimWalkState& WalkState() { return *reinterpret_cast<SimWalkState*>(move.walk); }
    SimTrackState& TrackState() { return *reinterpret_cast<SimTrackState*>(move.track); }
    void UpdateWalk(float seconds);
    bool WalkToward(const Vector3& point, GameSurface* pSurface, float speed, int bFromNet, uint32_t extraFlags);
    bool SendToPos(const Vector3& point, GameSurface* pTargetSurf, float speed);
    void StopWalk();
    void PauseWalk(uint32_t ms);
    void ResumeWalk();
    bool NextWaypoint();
    bool Detour(const Vector3& blockedPos);
    void ResumeAfterDetour();
    bool SideStep(GameThing* pBlocker, float step);
    void UpdateTrack(float seconds);
    bool MoveToFrame(uint32_t frame, float speed, int bFromHost);
    bool RotatePivot(uint32_t frame, const Angles3& angles, float duration, int bFromHost);
    void UpdatePhysics(float seconds);
    bool MovePhysics(const Vector3& newPos);

    int ApplyModifier(const GameTemplateModifier* pModifier, GameWorld* pWorldGiven);
    int ApplyParticleModifier(const GameTemplateModifier* pModifier);
    int ApplyPhysicsModifier(const GameTemplateModifier* pModifier);

    uint32_t type = THING_TYPE_BASE;
    GameThing* pNextInWorld = nullptr;
    GameThing* pPrevInWorld = nullptr;
    GameThing* pNextInSector = nullptr;
    GameThing* pPrevInSector = nullptr;
    GameSector* pSector = nullptr;
    GameWorld* pWorld = nullptr;
    uint32_t guid = 0;
    GameScene* pScene = nullptr;
    uint32_t sceneIndex = 0;
    Matrix34 matrix;
    Matrix34 startMatrix;
    GameSurface* pFloor = nullptr;
    uint32_t expireTime = 0;
    char templateName[32] = {};
    char descriptionKey[32] = {};
    const char* pName = nullptr;
    GameTemplateRef pDestroyTemplate;
    uint32_t regionBits = 0;
    CodexScript* pCodex = nullptr;
    CodexCapture* pCaptures = nullptr;
    GameFoleySet* pFoley = nullptr;
    uint32_t soundType = 1;
    uint32_t movingSoundHandle = 0;
    SimEmitter* pEmitter = nullptr;
    uint32_t flags = 0;
    uint32_t collide = 0;
    float radius = 0.0f;
    float proxRadius = 0.0f;
    float height = 0.0f;
    float box[6] = {};
    uint8_t perception = 0;
    uint8_t stealth = 0;
    uint32_t renderFlags = 0;
    RenderModelInstance* pRenderModel = nullptr;
    // Where the thing's model and its baked lighting lie in its scene file,
    // when the scene gave them, so that a saved thing reads them there again.
    uint32_t sceneModelOffset = 0;  // 0: the model is not the scene's own
    uint32_t sceneLightCount = 0;
    uint32_t sceneLightOffset = 0;
    GameMotionSet* pMotionSet = nullptr;
    uint32_t skeletonId = 0;
    uint32_t moveType = THING_MOVE_NONE;
    GameMoveBlock move = {};
    uint32_t numFrames = 0;
    GameFrame* aFrames = nullptr;
    GameDynamicLight* pDynamicLight = nullptr;
    SimAttachment* pFirstAttachment = nullptr;
    GameThing* pMotionPartner = nullptr;
    GameThing* pAttachedTo = nullptr;
    RenderMaterial* pHaloMaterial = nullptr;
    float haloSize = 32.0f;
    uint32_t haloColor = 0x00FFFFFF;
    float haloIntensity = 0.0f;

protected:
    // The common head of the per-frame step: expiry, then deletion of a
    // destroyed thing (false: the record is gone), then its light.
    bool UpdateStart();
    // The common tail: attached things follow, a host sends what changed,
    // a thing still without a GUID gets one.
    void UpdateFinish();

private:
    friend void gameThing_QueueIfOrphan(GameThing* pThing);
    friend void gameThing_Unqueue(GameThing* pThing);
    // Links of the pending list (destroyed things nothing updates).
    GameThing* pNextPending = nullptr;
    GameThing* pPrevPending = nullptr;
    bool bPending = false;
};

int gameThing_Startup();
int gameThing_Shutdown();
uint32_t gameThing_NewGUID();
uint32_t gameThing_PeekNextGUID();
void gameThing_SetNextGUID(uint32_t next);
GameThing* gameThing_FindByGUID(uint32_t guid);
// The counter's section of a save stream: tag 10, then the next GUID.
int gameThing_SaveNextGUID(uint32_t file);
int gameThing_LoadNextGUID(uint32_t file);
GameThing* gameThing_CreateByType(uint32_t kind);
GameThing* gameThing_CreateFromTemplate(GameTemplate* pTemplate);
GameThing* gameThing_CreateByName(const char* pName, int bFinalize);
GameThing* gameThing_CreateAt(GameTemplate* pTemplate, GameWorld* pWorld, GameSector* pSector, const Matrix34& m);
GameThing* gameThing_Spawn(GameThing* pParent, GameTemplate* pTemplate, int bSendToClients);
int gameThing_PlaceNear(GameThing* pThing, GameThing* pTarget);
// Where a character put at a start point stands: the point itself, or, when
// another living character already stands on it, a free spot beside that one
// with the point's facing, so that two are never put on one spot.
GamePlacement gameThing_StartPlacement(GameThing* pThing, const GamePlacement& at);
int gameThing_DropGoldBag(GameThing* pThing, uint32_t amount);
// A counted reference to a material while materials are loaded, else null.
RenderMaterial* gameThing_GetMaterial(const char* pName);
// The creation tail every creation path runs once the template made the thing.
void gameThing_FinishCreation(GameThing* pThing);

// The end of the frame: frees every destroyed thing that nothing updates
// (the frame loop calls it after the things' update; shutdown calls it too).
void gameThing_FreePending();
uint32_t gameThing_NumPending();
// Puts a destroyed thing that nothing updates any more on the pending list;
// called by whatever lets go of a thing (world, inventory, carrier).
void gameThing_QueueIfOrphan(GameThing* pThing);
void gameThing_Unqueue(GameThing* pThing);

// Live thing records (every constructor counts up, every delete down).
extern uint32_t gameThing_numLive;
extern int gameThing_bStartup;

