/*
 * Links places by pairs of portals: an out portal set near its owner and an in portal set at an
 * entry of the portal location. Create replaces the owner's earlier pair, places both things,
 * fills a record in a fixed table and saves the locations concerned. Activate turns a touched
 * portal's GUID into a table index and hands the journey to mainSequence. The destroy functions
 * act on a record's portals and leave its owner field alone, so freeing the slot is a separate
 * step. Startup must come before the calls that use the table in play, and Save and Restore carry
 * the table through a saved game.
 */
#include "Game/Gamelib/gameTeleport.h"

#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"

// A record is live while its owner is nonzero; the other fields may be stale in a free one. The
// index serves as a handle for the destroy functions and mainSequence.Teleport, so live records
// must not be moved.
GameTeleport gameTeleport_aTeleports[MAX_TELEPORTS] = {};
uint32_t gameTeleport_bStartup = 0;

namespace {

// All zero bytes give each record an owner of 0, which frees the whole table. Portal things in the
// world are not touched.
void gameTeleport_Clear() { std::memset(gameTeleport_aTeleports, 0, sizeof gameTeleport_aTeleports); }

bool gameTeleport_InSession() { return netSession.IsServer() || netSession.IsClient(); }

// Accepts null, so the result of a GUID lookup can be passed straight in. IsPlayer is tested first
// because the cast to GameActor depends on it.
bool gameTeleport_IsPartyPlayer(const GameThing* t)
{
    return t && t->IsPlayer() && (static_cast<const GameActor*>(t)->actorFlags & ACTOR_FLAG_INPARTY);
}

// A location whose world is there, loading it when it is not.
GameWorld* gameTeleport_LoadedWorld(uint32_t location)
{
    GameLocation* l = gameChronicle.GetLocation(location);
    if (!l) return nullptr;
    if (!l->pWorld && !gameChronicle.LoadLocation(location, 0)) return nullptr;
    STD_ASSERT(l->pWorld);
    return l->pWorld;
}

// The location is saved again after the portal goes, or a later load would bring the portal back.
// A GUID of 0 or a portal already gone ends the call without a save.
void gameTeleport_DestroyPortal(uint32_t location, uint32_t guid)
{
    if (!gameTeleport_LoadedWorld(location)) return;
    GameThing* portal = guid ? gameThing_FindByGUID(guid) : nullptr;
    if (!portal) return;
    portal->Destroy(1);
    gameChronicle.SaveLocation(location, 0);
}

// Destroys what was made of a teleporter that could not be finished.
int gameTeleport_Abandon(GameThing* pOut, GameThing* pIn)
{
    if (pOut) pOut->Destroy(1);
    if (pIn) pIn->Destroy(1);
    return 0;
}

}  // namespace

int gameTeleport_Startup()
{
    // A second start is refused with 0 and leaves the live table as it is.
    if (gameTeleport_bStartup) return 0;
    gameTeleport_Clear();
    gameTeleport_bStartup = 1;
    return 1;
}

void gameTeleport_Shutdown()
{
    if (!gameTeleport_bStartup) return;
    gameTeleport_Clear();
    gameTeleport_bStartup = 0;
}

void gameTeleport_Reset()
{
    if (!STD_ASSERT(gameTeleport_bStartup)) return;
    gameTeleport_Clear();
}

// Only checks that the module is started; the records stay in place.
void gameTeleport_Close() { STD_ASSERT(gameTeleport_bStartup); }

int gameTeleport_Create(GameActor* pActor, GameTemplate* pInTemplate, GameTemplate* pOutTemplate, uint32_t flags,
                        uint32_t duration)
{
    if (!STD_ASSERT(gameTeleport_bStartup)) return 0;
    if (!STD_ASSERT(pActor && pActor->GetWorld() && pActor->GetSector()) || !STD_ASSERT(pInTemplate) ||
        !STD_ASSERT(pOutTemplate))
        return 0;
    // Clients make no teleporters: the server creates both ends and sends them out below.
    if (netSession.IsClient()) return 0;

    // The entry of the portal location is chosen by the player's slot.
    uint32_t order = 1;
    // In a session, slot 0 gives order 1 and slot 2 gives order 3, so players get different orders
    // at the entry. Single play, or an actor in no connected slot, keeps order 1.
    if (pActor->IsPlayer() && gameTeleport_InSession()) {
        for (int s = 0; s < NETGAME_MAXPLAYERS; ++s)
            if (netSession.Player(s).IsConnected() && netSession.Player(s).pActor == pActor) {
                order = static_cast<uint32_t>(s) + 1;
                break;
            }
    }

    const uint32_t outLocation = pActor->GetWorld()->locationNumber;
    GameLocation* here = gameChronicle.GetLocation(outLocation);
    // This refusal comes before the old teleporter is taken down, so trying in a forbidden
    // location costs the owner nothing.
    if (!here || (here->flags & GAMELOCATION_FLAG_NOTELEPORT)) return 0;

    // One teleporter per owner: in single play the party shares one.
    const bool shared = !gameTeleport_InSession() && gameTeleport_IsPartyPlayer(pActor);
    for (uint32_t i = 0; i < MAX_TELEPORTS; ++i) {
        GameTeleport& t = gameTeleport_aTeleports[i];
        if (!t.owner) continue;
        bool mine = shared ? gameTeleport_IsPartyPlayer(gameThing_FindByGUID(t.owner)) : t.owner == pActor->GetGUID();
        if (!mine) continue;
        // Unforced, so the keep flags are respected. A permanent record also keeps its owner and
        // its slot, and the new teleporter then takes another one.
        gameTeleport_DestroyInPortal(i, 0);
        gameTeleport_DestroyOutPortal(i, 0);
        if (!(t.flags & GAMETELEPORT_FLAG_PERMANENT)) t.owner = 0;
        break;
    }

    uint32_t index = 0;
    while (index < MAX_TELEPORTS && gameTeleport_aTeleports[index].owner) ++index;
    if (index == MAX_TELEPORTS) return 0;

    GameThing* pOut = gameThing_CreateFromTemplate(pOutTemplate);
    // The in portal is made only when the out portal exists, so either pointer may be null when
    // Abandon gets them.
    GameThing* pIn = pOut ? gameThing_CreateFromTemplate(pInTemplate) : nullptr;
    if (!pOut || !pIn) return gameTeleport_Abandon(pOut, pIn);
    if (!pOut->PlaceNear(pActor, 0.0f, nullptr, nullptr, 3)) return gameTeleport_Abandon(pOut, pIn);

    const uint32_t inLocation = gameChronicle.portalLocation;
    GameWorld* portalWorld = gameTeleport_LoadedWorld(inLocation);
    if (!portalWorld) return gameTeleport_Abandon(pOut, pIn);
    GameStartPoint* start = portalWorld->FindStartPoint(gameChronicle.portalEntry, order, 0);
    if (!start || !pIn->PlaceInWorld(portalWorld, start->pInSector, start->matrix))
        return gameTeleport_Abandon(pOut, pIn);

    GameTeleport& t = gameTeleport_aTeleports[index];
    t.inLocation = inLocation;
    t.inPortal = pIn->GetGUID();
    t.outLocation = outLocation;
    t.outPortal = pOut->GetGUID();
    // From here the record counts as live, which is why a failed save below has to set the owner
    // back to 0.
    t.owner = pActor->GetGUID();
    // Held as a point in game time, not as time left: at gameTime 5000 a duration of 3000 gives
    // 8000. A duration of 0 stores 0, which marks no lapse time.
    t.lapseTime = duration ? stdClock.gameTime + duration : 0;
    t.flags = flags;
    for (GameThing* p : {pIn, pOut})
        if (p->GetType() == THING_TYPE_PROP) static_cast<GameProp*>(p)->ownerGUID = t.owner;
    // Both ends are written where they stand before anyone can take the way:
    // a portal its location cannot keep would be gone when the party got
    // there. One that cannot be written makes no teleporter, and the player
    // is told; the end written already is written again without its portal.
    const bool savedIn = mainSequence.SaveLocationOrTell(t.inLocation) != 0;
    // When both ends stand in the same location, the first save has already written both, so the
    // second is skipped.
    if (!savedIn || (t.outLocation != t.inLocation && !mainSequence.SaveLocationOrTell(t.outLocation))) {
        t.owner = 0;
        gameTeleport_Abandon(pOut, pIn);
        if (savedIn) gameChronicle.SaveLocation(t.inLocation, 0);
        return 0;
    }
    // Sent only once both saves have succeeded, so clients are never told of a portal that is
    // abandoned again.
    if (netSession.IsServer()) {
        netSession.SendThingCreate(pOut, 0);
        netSession.SendThingCreate(pIn, 0);
    }
    return 1;
}

int gameTeleport_Activate(uint32_t portalGuid, GamePlayer* pPlayer)
{
    if (!STD_ASSERT(gameTeleport_bStartup) || !STD_ASSERT(pPlayer && pPlayer->IsPlayer())) return 0;
    if (!portalGuid) return 0;
    // Free records keep the GUIDs of their old portals; only live ones count.
    for (uint32_t i = 0; i < MAX_TELEPORTS; ++i) {
        const GameTeleport& t = gameTeleport_aTeleports[i];
        // Out portals are searched through the whole table before in portals. The last argument
        // tells Teleport the direction: 1 when entering at the out portal, 0 when coming back
        // through the in portal.
        if (t.owner && t.outPortal == portalGuid)
            return mainSequence.Teleport(pPlayer->GetGUID(), static_cast<int32_t>(i), 1);
    }
    for (uint32_t i = 0; i < MAX_TELEPORTS; ++i) {
        GameTeleport& t = gameTeleport_aTeleports[i];
        if (!t.owner || t.inPortal != portalGuid) continue;
        // In a session, another player returning through the owner's portal leaves it standing for
        // the owner; in single play any return uses it up.
        if (!gameTeleport_InSession() || t.owner == pPlayer->GetGUID()) {
            // Going back the way it came: the way is used up behind the owner.
            t.flags |= GAMETELEPORT_FLAG_ONEWAY;
            gameTeleport_DestroyInPortal(i, 0);
            // The out portal is not destroyed here, only marked to be left out of saves, and the
            // record keeps its owner.
            if (GameThing* out = gameThing_FindByGUID(t.outPortal)) out->flags |= THING_FLAG_NOSAVE;
        }
        return mainSequence.Teleport(pPlayer->GetGUID(), static_cast<int32_t>(i), 0);
    }
    return 0;
}

void gameTeleport_DestroyInPortal(uint32_t index, int bForce)
{
    // The network session passes indices from the wire.
    if (!STD_ASSERT(gameTeleport_bStartup) || !STD_ASSERT(index < MAX_TELEPORTS)) return;
    const GameTeleport& t = gameTeleport_aTeleports[index];
    // Either flag protects the in portal from an unforced call; bForce overrides both. KEEPIN
    // guards this end alone, as KEEPOUT does the other.
    if (!bForce && (t.flags & (GAMETELEPORT_FLAG_PERMANENT | GAMETELEPORT_FLAG_KEEPIN))) return;
    gameTeleport_DestroyPortal(t.inLocation, t.inPortal);
}

void gameTeleport_DestroyOutPortal(uint32_t index, int bForce)
{
    if (!STD_ASSERT(gameTeleport_bStartup) || !STD_ASSERT(index < MAX_TELEPORTS)) return;
    const GameTeleport& t = gameTeleport_aTeleports[index];
    if (!bForce && (t.flags & (GAMETELEPORT_FLAG_PERMANENT | GAMETELEPORT_FLAG_KEEPOUT))) return;
    gameTeleport_DestroyPortal(t.outLocation, t.outPortal);
}

void gameTeleport_ClearOwner(uint32_t index, int bForce)
{
    if (!STD_ASSERT(gameTeleport_bStartup) || !STD_ASSERT(index < MAX_TELEPORTS)) return;
    GameTeleport& t = gameTeleport_aTeleports[index];
    if (!bForce && (t.flags & GAMETELEPORT_FLAG_PERMANENT)) return;
    // Frees the slot for the next Create. The portals are not destroyed here, so callers that want
    // them gone must do that themselves.
    t.owner = 0;
}

void gameTeleport_RemovePlayerTeleports(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(pPlayer)) return;
    for (uint32_t i = 0; i < MAX_TELEPORTS; ++i) {
        // Matches the player's own GUID only, even in single play where Create treats the party as
        // one owner. The forced calls below take permanent teleporters too.
        if (!gameTeleport_aTeleports[i].owner || gameTeleport_aTeleports[i].owner != pPlayer->GetGUID()) continue;
        gameTeleport_DestroyInPortal(i, 1);
        gameTeleport_DestroyOutPortal(i, 1);
        gameTeleport_ClearOwner(i, 1);
    }
}

GameThing* gameTeleport_GetOwnerOfPortal(uint32_t portalGuid)
{
    // Without this test, 0 could match a live record whose portal field is 0.
    if (!portalGuid) return nullptr;
    for (const GameTeleport& t : gameTeleport_aTeleports)
        if (t.owner && t.outPortal == portalGuid) return gameThing_FindByGUID(t.owner);
    for (const GameTeleport& t : gameTeleport_aTeleports)
        if (t.owner && t.inPortal == portalGuid) return gameThing_FindByGUID(t.owner);
    return nullptr;
}

int gameTeleport_Save(uint32_t file, uint32_t arg)
{
    (void)arg;
    if (!mainSave_WriteTag(file, GAMETELEPORT_SAVETAG)) return 0;
    // Seven 4-byte fields are written for each record, 28 bytes, while Restore reads
    // sizeof(GameTeleport) for each. The two agree only while the struct holds just those fields
    // without padding, so a new field must be added here and in Restore, in the same order.
    uint8_t b[4 + MAX_TELEPORTS * sizeof(GameTeleport)];
    size_t n = 0;
    auto put = [&](uint32_t v) {
        // Lowest byte first, whatever the machine's own order: 0x12345678 is written as 78 56 34
        // 12.
        for (int k = 0; k < 4; ++k) b[n++] = static_cast<uint8_t>(v >> (8 * k));
    };
    put(MAX_TELEPORTS);
    for (const GameTeleport& t : gameTeleport_aTeleports) {
        put(t.inLocation);
        put(t.inPortal);
        put(t.outLocation);
        put(t.outPortal);
        put(t.flags);
        put(t.owner);
        put(t.lapseTime);
    }
    return stdFile_Write(b, 1, n, file) == n ? 1 : 0;
}

int gameTeleport_Restore(uint32_t file, uint32_t arg)
{
    (void)arg;
    // Cleared before anything is read, so a failed restore leaves an empty table rather than the
    // teleporters of the game before.
    gameTeleport_Clear();
    if (!mainSave_ReadTag(file, GAMETELEPORT_SAVETAG)) return 0;
    uint8_t countBytes[4];
    if (stdFile_Read(countBytes, 1, sizeof countBytes, file) != sizeof countBytes) return 0;
    StdByteReader c(countBytes, sizeof countBytes);
    const uint32_t count = c.U32();
    // A saved table is always whole: any other count is a damaged file.
    if (count != MAX_TELEPORTS) return 0;
    uint8_t b[MAX_TELEPORTS * sizeof(GameTeleport)];
    const size_t size = count * sizeof(GameTeleport);
    if (stdFile_Read(b, 1, size, file) != size) return 0;
    StdByteReader r(b, size);
    // Records are parsed into a local table and copied over only when the whole read succeeded, so
    // the live table is never half filled.
    GameTeleport read[MAX_TELEPORTS] = {};
    for (uint32_t i = 0; i < count; ++i) {
        GameTeleport& t = read[i];
        t.inLocation = r.U32();
        t.inPortal = r.U32();
        t.outLocation = r.U32();
        t.outPortal = r.U32();
        t.flags = r.U32();
        t.owner = r.U32();
        t.lapseTime = r.U32();
    }
    if (!r.Ok()) return 0;
    std::memcpy(gameTeleport_aTeleports, read, sizeof read);
    return 1;
}
