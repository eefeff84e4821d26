#include "Game/Gamelib/gameThing.h"

#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simParticle.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simAttachment.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"

#include "Game/Gamelib/gameScene.h"
#include "Render/renderModel.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Services/netServices.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Render/renderMaterial.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"

uint32_t gameThing_numLive = 0;
int gameThing_bStartup = 0;

namespace {

StdHashtable* g_pGUIDs = nullptr;  // "gameThing": GUID -> thing
uint32_t g_nextGUID = 1;
GameThing* g_pPending = nullptr;  // destroyed things nothing updates
uint32_t g_numPending = 0;

bool Reading() { return mainSave_bRestoring || mainSave_bLoadingLocation; }

// A fresh GUID no thing holds, other than the one being given away.
uint32_t FreshGUID(uint32_t avoid) {
    for (;;) {
        uint32_t g = gameThing_NewGUID();
        if (g != avoid && g != 0 && !stdHashtable_FindInt(g_pGUIDs, g)) return g;
    }
}

// The sector holding a point, searched from a start sector: the start
// itself, then its world's sectors in order; null when none holds it.
GameSector* LocateSector(GameSector* pStart, const Vector3& p) {
    if (pStart->ContainsPoint(p)) return pStart;
    return pStart->pWorld ? pStart->pWorld->FindSectorOfPoint(p) : nullptr;
}

}  // namespace

RenderMaterial* gameThing_GetMaterial(const char* pName) {
    if (!renderMaterial_bStartup || !pName || !pName[0]) return nullptr;
    return renderMaterial_Get(pName, 0);
}

// ---------------------------------------------------------------------------
// The record.

GameThing::GameThing() {
    mathMatrix_Identity(&matrix);
    mathMatrix_Identity(&startMatrix);
    ++gameThing_numLive;
}

GameThing::~GameThing() = default;

int GameThing::HitThing(GameThing*, SimCollisionHit*) { return 0; }

int GameThing::HitSurface(GameSurface* pSurface, SimCollisionHit*) {
    if (moveType != THING_MOVE_PHYSICS || !pSurface || !pWorld) return 0;
    // The surface's plane lives in its own sector, named by the surface id.
    uint32_t sectorIndex = pSurface->id >> 22;
    if (sectorIndex >= pWorld->numSectors) return 0;
    const GameSector& owner = pWorld->aSectors[sectorIndex];
    if (pSurface->planeIndex >= owner.numSurfacePlanes || !owner.aSurfacePlanes) return 0;
    const GamePlane* pl = &owner.aSurfacePlanes[pSurface->planeIndex];
    Vector3 n = {pl->nx, pl->ny, pl->nz};
    GamePhysicsState& ph = move.physics;
    float d = ph.velocity.x * n.x + ph.velocity.y * n.y + ph.velocity.z * n.z;
    if (d > 1.0f) return 0;
    // A hard hit sounds like walking on the surface's material.
    if (d < -10.0f) {
        const RenderMaterial* mat = pSurface->pGroup ? pSurface->pGroup->pMaterial : nullptr;
        const uint32_t sound = mat && mat->surfaceSound < RENDERMATERIAL_NUM_SOUNDS ? mat->surfaceSound : 7;
        PlayFoley(GAMEFOLEY_WALK + sound, nullptr, nullptr, 0);
    }
    if (d > -1.0f) d = -1.0f;
    float k = -(ph.elasticity + 1.0f) * d + 0.1f;
    ph.velocity.x = (ph.velocity.x + k * n.x) * 0.8f;
    ph.velocity.y = (ph.velocity.y + k * n.y) * 0.8f;
    ph.velocity.z = (ph.velocity.z + k * n.z) * 0.8f;
    // At rest once slow whichever way it moves: a thing going toward -x or -y
    // is not stopped dead by its first touch of the floor.
    if (std::fabs(ph.velocity.x) < 1.0f && std::fabs(ph.velocity.y) < 1.0f && std::fabs(ph.velocity.z) < 10.0f)
        ph.flags |= PHYSICS_FLAG_ATREST;
    return 1;
}

// ---------------------------------------------------------------------------
// GUIDs.

int gameThing_Startup() {
    STD_ASSERT(!gameThing_bStartup);
    if (gameThing_bStartup) return 1;
    g_pGUIDs = stdHashtable_Create(1024, "gameThing");
    if (!g_pGUIDs) return 0;
    gameThing_numLive = 0;
    g_nextGUID = 1;
    gameThing_bStartup = 1;
    return 1;
}

int gameThing_Shutdown() {
    STD_ASSERT(gameThing_bStartup);
    gameThing_FreePending();
    stdHashtable_Destroy(g_pGUIDs);
    g_pGUIDs = nullptr;
    gameTemplate_ForgetTold();
    gameThing_bStartup = 0;
    return 1;
}

uint32_t gameThing_NewGUID() {
    STD_ASSERT(g_nextGUID != 0);
    if (g_nextGUID == 0) g_nextGUID = 1;
    uint32_t g = g_nextGUID++;
    if (g_nextGUID == 0) g_nextGUID = 1;
    // A host's numbers never meet those a client gives its own local things.
    if (netSession.IsServer()) g |= GAMETHING_HOSTGUIDBIT;
    return g;
}

uint32_t gameThing_PeekNextGUID() { return netSession.IsServer() ? (g_nextGUID | GAMETHING_HOSTGUIDBIT) : g_nextGUID; }

void gameThing_SetNextGUID(uint32_t next) {
    if (!STD_ASSERT(next != 0)) return;
    g_nextGUID = next;
}

constexpr uint32_t GAMETHING_SAVETAG = 10;

int gameThing_SaveNextGUID(uint32_t file) {
    uint8_t b[8];
    const uint32_t words[2] = {GAMETHING_SAVETAG, g_nextGUID};
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i) b[4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
    return stdFile_Write(b, 1, sizeof(b), file) == sizeof(b) ? 1 : 0;
}

int gameThing_LoadNextGUID(uint32_t file) {
    uint8_t b[8];
    if (stdFile_Read(b, 1, sizeof(b), file) != sizeof(b)) return 0;
    StdByteReader r(b, sizeof(b));
    uint32_t tag = r.U32();
    uint32_t next = r.U32();
    // A wrong section or a zero counter is refused and the counter kept.
    if (tag != GAMETHING_SAVETAG || next == 0) return 0;
    g_nextGUID = next;
    return 1;
}

GameThing* gameThing_FindByGUID(uint32_t guid) {
    if (!STD_ASSERT(gameThing_bStartup && g_pGUIDs)) return nullptr;
    if (guid == 0) return nullptr;
    return static_cast<GameThing*>(stdHashtable_FindInt(g_pGUIDs, guid));
}

int GameThing::AssignGUID() {
    if (!STD_ASSERT(g_pGUIDs)) return 0;
    if (Reading()) return 1;  // the reader sets the stored GUID later
    SetGUID(FreshGUID(0));
    return 1;
}

void GameThing::SetGUID(uint32_t g) {
    if (!STD_ASSERT(g != 0) || !STD_ASSERT(g_pGUIDs)) return;
    GameThing* other = static_cast<GameThing*>(stdHashtable_FindInt(g_pGUIDs, g));
    if (other == this) {
        guid = g;
        return;
    }
    if (other) {
        // The number is taken: the holder gives it up and, unless a reader
        // will set it, takes a fresh one (never the number being given).
        stdHashtable_RemoveInt(g_pGUIDs, g);
        other->guid = 0;
        if (!Reading()) other->SetGUID(FreshGUID(g));
    }
    if (guid && stdHashtable_FindInt(g_pGUIDs, guid) == this) stdHashtable_RemoveInt(g_pGUIDs, guid);
    guid = g;
    stdHashtable_InsertInt(g_pGUIDs, g, this);
    // Keyframe events find their thing by the mixer's owner GUID.
    if (pRenderModel && pRenderModel->pMixer) pRenderModel->pMixer->ownerGuid = g;
}

// ---------------------------------------------------------------------------
// Factory and creation.

GameThing* gameThing_CreateByType(uint32_t kind) {
    switch (kind) {
        case THING_TYPE_ACTOR: return new (std::nothrow) GameActor();
        case THING_TYPE_ITEM: return new (std::nothrow) GameItem();
        case THING_TYPE_PROP: return new (std::nothrow) GameProp();
        case THING_TYPE_REGION: return new (std::nothrow) GameRegion();
        case THING_TYPE_WEAPON: return new (std::nothrow) GameWeapon();
        case THING_TYPE_ARMOR: return new (std::nothrow) GameArmor();
        case THING_TYPE_PLAYER: return new (std::nothrow) GamePlayer();
        case THING_TYPE_CONTAINER: return new (std::nothrow) GameContainer();
        case THING_TYPE_PROJECTILE: return new (std::nothrow) GameProjectile();
        case THING_TYPE_EXPLOSION: return new (std::nothrow) GameExplosion();
        default: return nullptr;  // the bare base is never made by kind
    }
}

void gameThing_FinishCreation(GameThing* t) {
    if (!STD_ASSERT(t)) return;
    t->AssignGUID();
    // A script whose object cannot be made is gone, and the thing runs without one.
    codexMain_InstantiateThingScript(t);
}

// Places a new thing. A sector modifier of its template has already linked
// it into that sector of the world; the placement then starts from there.
static int PlaceCreated(GameThing* t, GameWorld* pWorld, GameSector* pSector, const Matrix34& m) {
    if (t->pSector) {
        if (t->pSector->pWorld == pWorld) pSector = t->pSector;
        t->UnlinkFromSector();
    }
    return t->PlaceInWorld(pWorld, pSector, m);
}

static GameThing* CreateInWorld(GameTemplate* pTemplate, GameWorld* pWorld) {
    if (!STD_ASSERT(pTemplate)) return nullptr;
    GameThing* t = gameTemplate_CreateThing(pTemplate, pWorld);
    if (t) gameThing_FinishCreation(t);
    return t;
}

GameThing* gameThing_CreateFromTemplate(GameTemplate* pTemplate) { return CreateInWorld(pTemplate, nullptr); }

GameThing* gameThing_CreateByName(const char* pName, int bFinalize) {
    if (!pName) return nullptr;
    GameTemplate* t = gameutilTemplate_Find(pName);
    if (!t) return nullptr;
    GameThing* thing = gameThing_CreateFromTemplate(t);
    if (thing && bFinalize) thing->Finalize();
    return thing;
}

GameThing* gameThing_CreateAt(GameTemplate* pTemplate, GameWorld* pWorld, GameSector* pSector, const Matrix34& m) {
    // The world goes to the template too, so a sector modifier can find it.
    GameThing* t = CreateInWorld(pTemplate, pWorld);
    if (!t) return nullptr;
    if (!PlaceCreated(t, pWorld, pSector, m)) {
        t->Delete();
        return nullptr;
    }
    return t;
}

GameThing* gameThing_Spawn(GameThing* pParent, GameTemplate* pTemplate, int bSendToClients) {
    if (!STD_ASSERT(pParent) || !STD_ASSERT(pTemplate)) return nullptr;
    GameThing* place = pParent;
    if (pParent->IsItem()) {
        GameItem* item = static_cast<GameItem*>(pParent);
        if (item->pOwner) place = item->pOwner;
        else if (item->pHolder) place = item->pHolder;
    }
    if (!place->pWorld || !place->pSector) return nullptr;
    GameThing* t = CreateInWorld(pTemplate, place->pWorld);
    if (!t) return nullptr;
    if (!PlaceCreated(t, place->pWorld, place->pSector, place->matrix)) {
        t->Delete();
        return nullptr;
    }
    if (t->type == THING_TYPE_PROJECTILE) static_cast<GameProjectile*>(t)->ownerGUID = place->guid;
    else if (t->type == THING_TYPE_EXPLOSION) static_cast<GameExplosion*>(t)->ownerGUID = place->guid;
    if (bSendToClients && netSession.IsServer()) netSession.SendThingCreate(t, 0);
    return t;
}

// ---------------------------------------------------------------------------
// Placing.

int GameThing::AddToWorld(GameWorld* pNewWorld) {
    if (!STD_ASSERT(pNewWorld)) return 0;
    if (pWorld == pNewWorld) return 1;
    if (pWorld) RemoveFromWorld();
    STD_ASSERT(!pWorld);
    GameThing* head = pNewWorld->pWorldThings;
    STD_ASSERT(!head || !head->pPrevInWorld);
    pNextInWorld = head;
    pPrevInWorld = nullptr;
    if (head) head->pPrevInWorld = this;
    pNewWorld->pWorldThings = this;
    pWorld = pNewWorld;
    // Conversations and scripts find a named actor that comes mid-scene too.
    if (IsActor()) rpgCastList_ActorEntered(static_cast<GameActor*>(this), pNewWorld);
    return 1;
}

int GameThing::RemoveFromWorld() {
    if (!pWorld) return 0;
    // On a storytelling host the storyteller's actor takes the place of the
    // controlled actor that goes.
    netSession.StorytellerTakesOver(this, 0);
    UnlinkFromSector();
    if (pPrevInWorld) pPrevInWorld->pNextInWorld = pNextInWorld;
    else if (pWorld->pWorldThings == this) pWorld->pWorldThings = pNextInWorld;
    if (pNextInWorld) pNextInWorld->pPrevInWorld = pPrevInWorld;
    pNextInWorld = pPrevInWorld = nullptr;
    pWorld = nullptr;
    // Its scene forgets it too, so no table keeps a thing that moved away.
    if (pScene && pScene->aThings && sceneIndex < pScene->numThings && pScene->aThings[sceneIndex] == this)
        pScene->aThings[sceneIndex] = nullptr;
    pScene = nullptr;
    sceneIndex = 0;
    gameThing_QueueIfOrphan(this);
    return 1;
}

int GameThing::AddToSector(GameSector* pNewSector) {
    if (!STD_ASSERT(pNewSector)) return 0;
    if (pSector) return 0;
    if (pNewSector->pWorld && !AddToWorld(pNewSector->pWorld)) return 0;
    pNextInSector = pNewSector->pThings;
    pPrevInSector = nullptr;
    if (pNewSector->pThings) pNewSector->pThings->pPrevInSector = this;
    pNewSector->pThings = this;
    pSector = pNewSector;
    return 1;
}

int GameThing::UnlinkFromSector() {
    if (!pSector) return 0;
    if (pPrevInSector) pPrevInSector->pNextInSector = pNextInSector;
    else if (pSector->pThings == this) pSector->pThings = pNextInSector;
    if (pNextInSector) pNextInSector->pPrevInSector = pPrevInSector;
    pNextInSector = pPrevInSector = nullptr;
    pSector = nullptr;
    return 1;
}

int GameThing::SetSector(GameSector* pNewSector) {
    if (!STD_ASSERT(pNewSector)) return 0;
    if (pSector == pNewSector) return 1;
    if (regionBits && pSector) {
        uint32_t newBits = 0;
        // Region slots may have holes, so every slot is looked at.
        for (uint32_t i = 0; i < SECTOR_MAX_REGIONS; ++i) {
            if (!(regionBits & (1u << i)) || !pSector->aRegions[i]) continue;
            GameThing* region = pSector->aRegions[i];
            bool found = false;
            for (uint32_t j = 0; j < SECTOR_MAX_REGIONS; ++j) {
                if (pNewSector->aRegions[j] == region) {
                    newBits |= 1u << j;
                    found = true;
                    break;
                }
            }
            if (!found) codexMessage_SendExited(region, this);
        }
        regionBits = newBits;
    }
    UnlinkFromSector();
    if (pNewSector->pWorld && pNewSector->pWorld != pWorld) {
        RemoveFromWorld();
        AddToWorld(pNewSector->pWorld);
    }
    return AddToSector(pNewSector);
}

int GameThing::PlaceInWorld(GameWorld* pNewWorld, GameSector* pInSector, const Matrix34& m) {
    if (!pNewWorld || !pInSector) return 0;
    if (pSector) return 0;
    GameWorld* pOldWorld = pWorld;
    if (!AddToWorld(pNewWorld)) return 0;
    matrix = m;
    GameSector* s = LocateSector(pInSector, matrix.pos);
    if (!s) {
        // A thing that finds no sector is not left behind in the world.
        if (pOldWorld != pNewWorld) RemoveFromWorld();
        return 0;
    }
    if (s->pWorld && s->pWorld != pWorld) {
        RemoveFromWorld();
        AddToWorld(s->pWorld);
    }
    if (!AddToSector(s)) return 0;
    Finalize();
    return 1;
}

int GameThing::TeleportTo(GameWorld* pNewWorld, const GamePlacement& placement) {
    if (!STD_ASSERT(pNewWorld) || !STD_ASSERT(placement.pSector)) return 0;
    if (pWorld != pNewWorld) {
        RemoveFromWorld();
        AddToWorld(pNewWorld);
    }
    matrix = placement.matrix;
    if (pSector) SetSector(placement.pSector);
    else AddToSector(placement.pSector);
    // The floor it had belongs to where it was.
    int result = UpdateFloor(1);
    if (netSession.IsServer()) return netSession.SendThingPosition(this, 0);
    return result;
}

int GameThing::PlaceNear(GameThing* pTarget, float distance, GameSector** ppOutSector, Matrix34* pOutMatrix,
                         uint32_t placeFlags) {
    if (!STD_ASSERT(pTarget) || !STD_ASSERT(pTarget->pSector)) return 0;
    const bool write = !(placeFlags & GAMETHING_PLACE_NOOUTPUT);
    GameSector* spotSector = nullptr;
    Matrix34 spot;
    if (!(pTarget->flags & THING_FLAG_PLACEONSELF)) {
        if (distance <= 0.0f)
            distance = 1.1f * ((collide ? radius : 0.0f) + (pTarget->collide ? pTarget->radius : 0.0f));
        static const float kAngles[8] = {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f, 180.0f};
        const Vector3 fwd = {pTarget->matrix.y.x, pTarget->matrix.y.y, 0.0f};
        for (float a : kAngles) {
            Vector3 dir;
            mathVector_RotateZ(&dir, fwd, a);
            if (mathVector_Normalize3(&dir) == 0.0f) dir = {0.0f, 1.0f, 0.0f};
            // From a little above the spot down to the floor under it.
            const Vector3 p = {pTarget->matrix.pos.x + dir.x * distance, pTarget->matrix.pos.y + dir.y * distance,
                               pTarget->matrix.pos.z + dir.z * distance + 60.0f};
            Vector3 onFloor;
            GameSurface* floor = simCollision_FindFloorSurface(p, pTarget->pFloor, pTarget->pSector, 60.0f, &onFloor);
            if (!floor || !floor->pGroup || !floor->pGroup->pSector) continue;
            // Not through a wall into the next room, whose floor lies under
            // the spot all the same: a thing put there would stand where
            // none saw it come.
            if (!simCollision_ClearWayFrom(pTarget, onFloor)) continue;
            Matrix34 m;
            mathMatrix_FromDirection(&m, dir);
            m.pos = onFloor;
            if (write) {
                if (ppOutSector) *ppOutSector = floor->pGroup->pSector;
                if (pOutMatrix) *pOutMatrix = m;
            }
            bool free = (placeFlags & GAMETHING_PLACE_NOBLOCKTEST) != 0;
            if (!free) {
                SimCollision q;
                q.Reset();
                q.flags = SIMCOLLISION_SKIPDEAD;
                q.pIgnore = this;
                free = q.CheckThingAt(this, onFloor, floor->pGroup->pSector) == 0 ||
                       q.PeekNearestHit()->pThing == pTarget;
            }
            if (free) {
                spotSector = floor->pGroup->pSector;
                spot = m;
                break;
            }
        }
    }
    if (!spotSector) {
        // Nowhere beside it: on the target's own place.
        spotSector = pTarget->pSector;
        spot = pTarget->matrix;
        if (write) {
            if (ppOutSector) *ppOutSector = spotSector;
            if (pOutMatrix) *pOutMatrix = spot;
        }
    }
    if (!(placeFlags & GAMETHING_PLACE_PLACE)) return 1;
    if (!PlaceInWorld(spotSector->pWorld ? spotSector->pWorld : pTarget->pWorld, spotSector, spot)) return 0;
    PlayFoley(GAMEFOLEY_DROP, nullptr, nullptr, 0);
    return 1;
}

int gameThing_PlaceNear(GameThing* pThing, GameThing* pTarget) {
    if (!STD_ASSERT(pThing) || !STD_ASSERT(pTarget) || !STD_ASSERT(pTarget->pWorld) ||
        !STD_ASSERT(pTarget->pSector))
        return 0;
    int ok = pThing->PlaceNear(pTarget, 0.0f, nullptr, nullptr, GAMETHING_PLACE_DROP);
    if (ok && netSession.IsServer()) netSession.SendThingCreate(pThing, 0);
    return ok;
}

// How far from a start point the characters already standing about it are
// looked for, to put a newcomer beside one of them.
constexpr float GAMETHING_START_CROWD = 160.0f;

GamePlacement gameThing_StartPlacement(GameThing* pThing, const GamePlacement& at) {
    if (!STD_ASSERT(pThing) || !at.pSector) return at;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SKIPDEAD;
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    q.pIgnore = pThing;
    if (!q.CheckThingAt(pThing, at.matrix.pos, at.pSector)) return at;
    // The characters about the point, nearest first: beside the one on it,
    // else, with no room left round it (a wall, a crowd), beside those put
    // round it before, outwards.
    SimCollision crowd = q;
    crowd.ThingsInSphere(at.matrix.pos, GAMETHING_START_CROWD, at.pSector);
    while (SimCollisionHit* h = crowd.PopNearestHit()) {
        GameThing* pOther = h->pThing;
        if (!pOther || !pOther->pSector) continue;
        GamePlacement beside = at;
        Matrix34 m;
        if (!pThing->PlaceNear(pOther, 0.0f, &beside.pSector, &m, 0) || !beside.pSector) continue;
        // No room beside this one.
        if (mathVector_Distance3(m.pos, pOther->matrix.pos) == 0.0f) continue;
        beside.matrix.pos = m.pos;
        return beside;
    }
    // Nowhere: the point, as it was.
    return at;
}

int gameThing_DropGoldBag(GameThing* pThing, uint32_t amount) {
    if (!STD_ASSERT(pThing) || !STD_ASSERT(pThing->pWorld) || !STD_ASSERT(pThing->pSector)) return 0;
    GameTemplate* t = gameutilTemplate_Find("GoldBag");
    if (!t) return 0;
    GameThing* bag = gameThing_CreateFromTemplate(t);
    if (!bag) return 0;
    // A bag that is no item, or finds no place, is freed here: nothing
    // else would ever reach it.
    if (!bag->IsItem()) {
        bag->Delete();
        return 0;
    }
    static_cast<GameItem*>(bag)->amount = amount;
    if (!bag->PlaceNear(pThing, 0.0f, nullptr, nullptr, GAMETHING_PLACE_DROP)) {
        bag->Delete();
        return 0;
    }
    if (netSession.IsServer()) netSession.SendThingCreate(bag, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Activation and visuals.

void GameThing::Finalize() {
    if (flags & THING_FLAG_FINALIZED) return;
    startMatrix = matrix;
    RestoreVisuals();
    PlayFoley(GAMEFOLEY_CREATE, nullptr, nullptr, 0);
    if (moveType == THING_MOVE_WALK) {
        std::memset(move.walk, 0, sizeof(move.walk));
    } else if (moveType == THING_MOVE_PHYSICS) {
        // The template gives the velocity in the thing's own axes.
        mathMatrix_RotateVectorInPlace(&move.physics.velocity, matrix);
    }
    PlayMotion(GAMEMOTION_CREATE, 0, 30.0f);
    if (IsActor()) {
        GameActor* a = static_cast<GameActor*>(this);
        if (!a->pWeapon) a->SetWeapon(nullptr);
        if (a->actorType == 0) {
            a->AddEffectByLevel("ef_decreasefrenzy", 0, 0, 0, 0, 0, 0.0f);
        } else if (a->actorType == 2) {
            a->AddEffectByLevel("ef_increasemanaot", 0, 0, 0, 0, 0, 0.0f);
            a->AddEffectByLevel("ef_increasebloodot", 0, 0, 0, 0, 0, 0.0f);
        }
    }
    if (type == THING_TYPE_EXPLOSION && (static_cast<GameExplosion*>(this)->explosionFlags & EXPLOSION_FLAG_UNROTATED)) {
        Vector3 pos = matrix.pos;
        matrix = mathMatrix_identity;
        matrix.pos = pos;
    }
    if (pRenderModel && pRenderModel->pModel) {
        // Bones are placed before the first frame draws, so lights and parts
        // on bones start in the right place.
        const RenderCamera* cam = renderMain_pCurrentCamera;
        Matrix44 c;
        if (cam) c = cam->combined;
        else mathMatrix44_Identity(&c);
        pRenderModel->ComputeBones(matrix, c, cam);
    }
    if (pRenderModel && pRenderModel->pModel && collide == 3) {
        const RenderModel* model = pRenderModel->pModel;
        box[0] = model->boundsMin.x;
        box[1] = model->boundsMin.y;
        box[2] = model->boundsMin.z;
        box[3] = model->boundsMax.x;
        box[4] = model->boundsMax.y;
        box[5] = model->boundsMax.z;
    }
    if (pCodex) codexMessage_SendCreated(this);
    flags |= THING_FLAG_FINALIZED;
}

void GameThing::RestoreVisuals() {
    if (pRenderModel && pRenderModel->pMixer) pRenderModel->pMixer->ownerGuid = guid;
    if (pDynamicLight && !pDynamicLight->pMaterial) pDynamicLight->pMaterial = gameThing_GetMaterial("lightblob");
    UpdateDynamicLight();
    if (IsActor()) {
        GameActor* a = static_cast<GameActor*>(this);
        if (a->pAIClass) a->CreateAIState();
    }
    if (IsPlayer()) {
        GamePlayer* p = static_cast<GamePlayer*>(this);
        p->PlayHeadIdle();
        if (p->actorFlags & ACTOR_FLAG_DEAD) p->PlayHeadMotion(3, 0);
        else if (p->actorFlags & ACTOR_FLAG_STAKED) p->PlayHeadMotion(5, 0);
        else if (p->AIIsFrenzied()) p->PlayHeadMotion(6, 0);
    }
    if (renderFlags & THING_RENDER_REPLAYCREATE) PlayMotion(GAMEMOTION_CREATE, 0, 30.0f);
}

int GameThing::AllocateDynamicLight(int bMaterial) {
    if (pDynamicLight) return 0;
    GameDynamicLight* l = new (std::nothrow) GameDynamicLight();
    if (!l) return 0;
    l->light.type = 0;
    l->light.color[0] = l->light.color[1] = l->light.color[2] = 255.0f;
    l->light.intensity = 200.0f;
    l->light.baseIntensity = 200.0f;
    l->light.range = 200.0f;
    if (bMaterial) l->pMaterial = gameThing_GetMaterial("lightblob");
    pDynamicLight = l;
    flags |= THING_FLAG_LIGHTON;
    MarkLightNews();
    return 1;
}

void GameThing::MarkLightNews() {
    // A light given or taken once the thing is made (a script's) is not in
    // its template: a host's clients hear of it with the thing's status.
    if ((flags & THING_FLAG_FINALIZED) && !IsDestroyed() && netSession.IsServer())
        flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

void GameThing::ClearDynamicLight() {
    // Running ramps write into the light: they end with it.
    if (pDynamicLight && (flags & THING_FLAG_TIMEDANIMS)) simAnimate_CancelData(pDynamicLight, sizeof *pDynamicLight);
    if (pDynamicLight && pDynamicLight->pMaterial) pDynamicLight->pMaterial->Release();
    const bool had = pDynamicLight != nullptr;
    delete pDynamicLight;
    pDynamicLight = nullptr;
    flags &= ~THING_FLAG_LIGHTON;
    if (had) MarkLightNews();
}

void GameThing::UpdateDynamicLight() {
    if (!pDynamicLight || !(flags & THING_FLAG_LIGHTON)) return;
    // On a bone the offset turns with that bone's animated placement in the
    // world; otherwise with the thing.
    Vector3 off;
    const GameDynamicLight& l = *pDynamicLight;
    if (l.bone >= 0 && pRenderModel && pRenderModel->pModel && pRenderModel->pBoneStates &&
        l.bone < pRenderModel->pModel->numBones)
        mathMatrix_RotateVector(&off, l.offset, pRenderModel->pBoneStates[l.bone].worldAnimated);
    else
        mathMatrix_RotateVector(&off, l.offset, matrix);
    pDynamicLight->light.position[0] = matrix.pos.x + off.x;
    pDynamicLight->light.position[1] = matrix.pos.y + off.y;
    pDynamicLight->light.position[2] = matrix.pos.z + off.z;
}

const char* GameThing::GetName() const {
    if (IsActor() && !IsPlayer()) {
        const GameActor* a = static_cast<const GameActor*>(this);
        if ((a->actorState & ACTOR_STATE_OWNNAME) && a->ownName[0]) return a->ownName;
    }
    if (IsPlayer()) {
        // The player name is a network player's, or one the storyteller gave:
        // a companion's sheet leaves a placeholder there, no name of his.
        const GamePlayer* p = static_cast<const GamePlayer*>(this);
        if ((netSession.IsServer() || netSession.IsClient()) && p->playerName[0] &&
            ((p->actorState & ACTOR_STATE_OWNNAME) || netSession.FindSlotByActor(p) >= 0))
            return p->playerName;
    }
    if (descriptionKey[0] && pName) return pName;
    return templateName;
}

uint32_t GameThing::GetNumCaptures() const {
    uint32_t n = 0;
    for (const CodexCapture* c = pCaptures; c; c = c->pNext) ++n;
    return n;
}

int32_t GameThing::GetMinPerception() const {
    if (!IsActor()) return stealth;
    const GameActor* a = static_cast<const GameActor*>(this);
    int32_t s = stealth;
    if (s == 0) return 0;
    bool busy = a->busyUntil > stdClock.gameTime || (a->actorFlags & ACTOR_FLAG_DEAD) ||
                (a->actorState & ACTOR_STATE_BUSY);
    if ((a->actionMode == ACTION_SWING && busy) || a->actionMode == ACTION_FEEDING ||
        a->actionMode == ACTION_FEEDINGALLY)
        return s - 5 > 0 ? s - 5 : 0;
    if (a->actionMode == ACTION_CAST && busy) return s - 3 > 0 ? s - 3 : 0;
    // A moving actor is easier to notice.
    return IsMoving() ? s - 1 : s;
}

int GameThing::IsVisibleToPlayer() const {
    // The storyteller may pick anything but what it looks after now.
    if (netSession.bStorytellerMode) return this != GetCurrentFocus() ? 1 : 0;
    GameActor* c = GetCurrentControl();
    if (!c || c == this) return 0;
    if ((flags & THING_FLAG_NOTPICKABLE) || IsDestroyed()) return 0;
    if ((flags & THING_FLAG_NEEDSPERCEPTION1) && c->perception == 0) return 0;
    if ((flags & THING_FLAG_NEEDSPERCEPTION4) && c->perception < 4) return 0;
    if (IsActor() && (static_cast<const GameActor*>(this)->actorFlags & ACTOR_FLAG_NOTPICKABLE)) return 0;
    if (!c->CanPerceive(this)) return 0;
    if (GetDefaultAction()) return 1;
    const GameItem* held = c->pHandItem;
    if (held && held->itemType == ITEM_TYPE_SCROLL && held->pScrollDiscipline &&
        held->pScrollDiscipline->CanTarget(c, this))
        return 1;
    const RpgDisciplineInstance* d = c->pCurDiscipline;
    return d && d->pEntry && d->pEntry->CanTarget(c, this) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// End of life.

void GameThing::ReleaseHolders() {
    if (!(flags & THING_FLAG_HELD)) return;
    if (pWorld) {
        for (GameThing* t = pWorld->pWorldThings; t; t = t->pNextInWorld) {
            if (!t->IsActor()) continue;
            GameActor* a = static_cast<GameActor*>(t);
            if (a->actionTarget == guid) a->CancelAction(1, 0);
        }
    }
    flags &= ~THING_FLAG_HELD;
}

uint32_t GameThing::Destroy(int bNoDestroySpawn) {
    if (IsDestroyed()) return flags;
    flags |= THING_FLAG_DESTROYED;
    if (netSession.IsServer() && !(flags & THING_FLAG_LOCAL)) netSession.SendThingDestroy(this);
    // Its sounds play on where it was.
    if ((flags & THING_FLAG_MIXERBOUND) && gameMixer_pMixer) gameMixer_pMixer->DetachThing(this);
    ReleaseHolders();
    if (!bNoDestroySpawn && pDestroyTemplate) {
        GameThing* debris = gameThing_Spawn(this, pDestroyTemplate, 0);
        // A broken container's debris fades out and goes.
        if (debris && type == THING_TYPE_CONTAINER && debris->pRenderModel) {
            debris->expireTime = stdClock.gameTime + 10000;
            debris->pRenderModel->SetAlpha(0.0f, 9000);
        }
    }
    // It leaves its carrier and lets go of what it carries; things attached
    // to be destroyed with their carrier are destroyed too.
    if (pAttachedTo) pAttachedTo->Detach(this);
    if (pFirstAttachment) DetachAll();
    if (IsActor()) static_cast<GameActor*>(this)->ClearEffects(1);
    // A conversation it owns or speaks in ends, aborted.
    rpgConversation_ThingGone(guid);
    // The player's control moves on to the party's next living member.
    if (GetCurrentControl() == this && rpgParty.numMembers && !netSession.bStorytellerMode) rpgParty.NextPlayer(1);
    // The record stays good until its next update, or until the end of the
    // frame when nothing updates it.
    gameThing_QueueIfOrphan(this);
    return flags;
}

void gameThing_QueueIfOrphan(GameThing* t) {
    if (!t || t->bPending || !t->IsDestroyed() || !t->HasNoUpdater()) return;
    t->pPrevPending = nullptr;
    t->pNextPending = g_pPending;
    if (g_pPending) g_pPending->pPrevPending = t;
    g_pPending = t;
    t->bPending = true;
    ++g_numPending;
}

void gameThing_Unqueue(GameThing* t) {
    if (!t || !t->bPending) return;
    if (t->pPrevPending) t->pPrevPending->pNextPending = t->pNextPending;
    else g_pPending = t->pNextPending;
    if (t->pNextPending) t->pNextPending->pPrevPending = t->pPrevPending;
    t->pNextPending = t->pPrevPending = nullptr;
    t->bPending = false;
    if (g_numPending) --g_numPending;
}

void gameThing_FreePending() {
    // Each Delete takes its thing off the list; a thing it destroys on the
    // way (what it carried) joins the list and goes in the same call.
    while (g_pPending) g_pPending->Delete();
}

uint32_t gameThing_NumPending() { return g_numPending; }

bool GameThing::HasNoUpdater() const {
    // Only the world's update and a carrier's update reach a thing; one that
    // is in no world and carried by nobody would never be deleted.
    if (pWorld || pAttachedTo) return false;
    if (IsItem()) {
        const GameItem* item = static_cast<const GameItem*>(this);
        if (item->pOwner || item->pHolder) return false;
    }
    return true;
}

// Its own script and every script that captured it hear it go (a thing with
// no script of its own is often watched through a capture), then the captures
// end and its script goes. Every kind's deletion does this first, before
// anything lets go of the thing: whatever the scripts do with it then (attach
// to it, aim the camera at it, give it to the party, put an item in its
// inventory) is undone by the teardown after, so nothing keeps it once it is
// freed. A second call finds no one left to tell.
void GameThing::TellScriptsOfDeletion() {
    if (!pCodex && !pCaptures) return;
    codexMessage_SendDestroyed(this);
    codexMain_ReleaseAllCaptures(this);
    if (pCodex) {
        codexMain_DestroyScript(pCodex);
        pCodex = nullptr;
    }
}

void GameThing::Delete() {
    TellScriptsOfDeletion();
    if (flags & THING_FLAG_TIMEDANIMS) simAnimate_CancelThing(this);
    // Neither the carrier nor the carried may keep a pointer to a thing that is gone.
    simAttachment_Unlink(this);
    if (pFirstAttachment) DetachAll();
    if ((flags & THING_FLAG_MIXERBOUND) && gameMixer_pMixer) gameMixer_pMixer->DetachThing(this);
    // The camera borrows its targets: it must not follow a thing that is gone.
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->ForgetThing(this);
    netSession.StorytellerTakesOver(this, 1);
    // Nor may control stay on it (the storyteller's actor goes with a world
    // it stood in). Outside the storyteller's mode it goes back to the
    // party's current player, as at the end of a possession, or to nobody
    // when no party is left to take over.
    if (GetCurrentControl() == this) {
        GameActor* back = netSession.bStorytellerMode ? nullptr : rpgParty.pCurrent;
        if (back == this) back = nullptr;
        SetCurrentControl(back);
        if (back && simCamera_pWorldCamera) simCamera_pWorldCamera->SetTarget(back);
    }
    // The scene and the sectors must not keep a thing that is gone.
    if (pScene && pScene->aThings && sceneIndex < pScene->numThings && pScene->aThings[sceneIndex] == this)
        pScene->aThings[sceneIndex] = nullptr;
    if (type == THING_TYPE_REGION && pWorld) {
        for (uint32_t k = 0; k < pWorld->numSectors; ++k) {
            GameSector& sec = pWorld->aSectors[k];
            for (GameThing*& slot : sec.aRegions)
                if (slot == this) {
                    slot = nullptr;
                    if (sec.numRegions) --sec.numRegions;
                }
        }
    }
    UnlinkFromSector();
    RemoveFromWorld();
    if (guid && g_pGUIDs && stdHashtable_FindInt(g_pGUIDs, guid) == this) stdHashtable_RemoveInt(g_pGUIDs, guid);
    if (pMotionSet) {
        pMotionSet->Release();
        pMotionSet = nullptr;
    }
    if (pRenderModel) {
        pRenderModel->Destroy(1);
        pRenderModel = nullptr;
    }
    if (moveType == THING_MOVE_WALK) WalkState().Free();
    delete[] aFrames;
    aFrames = nullptr;
    numFrames = 0;
    ClearDynamicLight();
    if (pFoley) {
        gameFoley_Release(pFoley, 0);
        pFoley = nullptr;
    }
    pScene = nullptr;
    if (pHaloMaterial) {
        pHaloMaterial->Release();
        pHaloMaterial = nullptr;
    }
    // The emitter finishes its particles without its thing, or goes now.
    if (pEmitter) {
        SimEmitter* e = pEmitter;
        pEmitter = nullptr;
        e->Release();
    }
    sceneIndex = 0;
    if (gameThing_numLive) --gameThing_numLive;
    // Unlinking above may have queued it; nothing may find it any more.
    gameThing_Unqueue(this);
    delete this;
}
