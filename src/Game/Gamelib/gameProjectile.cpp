/*
 * Settles what a projectile does to what it strikes. A projectile in flight is handled by HitThing
 * and HitSurface; HitScan instead traces its whole path at once and passes actors and surfaces to
 * the same two methods. HitActor weighs the shooter's roll against the victim's and then rolls the
 * damage. In HitThing and HitActor, 1 means the projectile is spent and 0 that it goes on. The
 * shooter is known by GUID and looked up when needed, as it may be gone by then.
 */
#include "Game/Gamelib/gameProjectile.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simCombat.h"
#include "Game/World/worldEffects.h"
#include "Render/renderMaterial.h"
#include "base/stdDebug.h"

namespace {

// Rolls are whole numbers, so at least margin + 1 is the same as above the margin.
constexpr int32_t kCriticalRoll = SIMCOMBAT_CRITICAL_MARGIN + 1;
constexpr int32_t kLethalRoll = 20;
constexpr uint32_t kWallmarkMs = 20000;
constexpr uint32_t kEffectAttack = 11;
constexpr uint32_t kEffectDefence = 12;
constexpr uint32_t kEffectStakeResist = 21;

// Gives null for null as well as for a thing that is no actor, so the result of a lookup can be
// passed straight in.
GameActor* ActorOf(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// The flag counts on players alone; another actor that carries it is not treated as a party
// member.
bool InParty(const GameThing* t)
{
    return t && t->IsPlayer() && (static_cast<const GameActor*>(t)->actorFlags & ACTOR_FLAG_INPARTY);
}

// What a projectile sounds like striking a victim: its shield or armor when
// it did no harm, else the victim itself.
uint32_t StruckSound(GameActor* v, bool bHarmed)
{
    if (!bHarmed) {
        // The shield is asked before the body armor, so with both the shield is heard.
        if (v->pShield) return v->pShield->soundType;
        if (v->pBodyArmor) return v->pBodyArmor->soundType;
    }
    return v->soundType;
}

}  // namespace

GameProjectile::GameProjectile() { type = THING_TYPE_PROJECTILE; }

void GameProjectile::Delete() {
    if (pWallmark) {
        pWallmark->Release();
        pWallmark = nullptr;
    }
    GameThing::Delete();
}

// Nothing is written and nothing read, and both report success. The two must stay in step:
// anything Save writes, Load has to read.
int GameProjectile::Save(uint32_t) { return 1; }
int GameProjectile::Load(GameSaveCursor&, GameWorld*, GameScene*) { return 1; }

// Returns null without a template. The owner is passed on only when the template really made an
// explosion, since the cast holds for that type alone.
GameThing* GameProjectile::SpawnExplosion() {
    GameTemplate* t = pExplosionTemplate.Get();
    if (!t) return nullptr;
    GameThing* e = gameThing_Spawn(this, t, 0);
    // The blast is its shooter's, not the projectile's, which is about to go.
    if (e && e->type == THING_TYPE_EXPLOSION) static_cast<GameExplosion*>(e)->ownerGUID = ownerGUID;
    return e;
}

// Each side's roll is a random share of its dexterity plus its effects: 0.5 of 40 plus 5 makes 25,
// against 0.25 of 20 makes 5, so 20 comes back. A side that is no actor rolls on 50. A negative
// result is no miss: HitActor uses the roll just for the critical and the damage type.
int32_t GameProjectile::RollHit(GameThing* pVictim) {
    if (!STD_ASSERT(pVictim)) return 0;
    // The shooter may be gone by the time the missile lands.
    GameActor* owner = ActorOf(gameThing_FindByGUID(ownerGUID));
    const float attack = owner ? simCombat_Random() * owner->stats[RPG_STAT_DEXTERITY] +
                                     owner->ComputeEffectsValue(kEffectAttack, 0)
                               : simCombat_Random() * 50.0f;
    GameActor* victim = ActorOf(pVictim);
    const float defence = victim ? simCombat_Random() * victim->stats[RPG_STAT_DEXTERITY] +
                                       victim->ComputeEffectsValue(kEffectDefence, 0)
                                 : simCombat_Random() * 50.0f;
    return static_cast<int32_t>(attack - defence);
}

// One roll of 1 to 10 for each full ten of damage, plus a random part of the remainder. Damage 25
// gives two rolls and up to 5 more; with 0.5 throughout that is 5.5 + 5.5 + 2.5 = 13.5.
float GameProjectile::RollDamage() {
    const int n = static_cast<int>(static_cast<float>(damage) * 0.1f);
    float amount = 0.0f;
    for (int i = 0; i < n; ++i) amount += 1.0f + 9.0f * simCombat_Random();
    return amount + simCombat_Random() * static_cast<float>(damage - 10u * static_cast<uint32_t>(n));
}

int GameProjectile::HitActor(GameActor* pVictim) {
    if (!STD_ASSERT(pVictim)) return 0;
    // A client only removes its projectile and works out no harm.
    if (netSession.IsClient()) {
        Destroy(0);
        return 1;
    }
    const int32_t roll = RollHit(pVictim);
    GameThing* owner = gameThing_FindByGUID(ownerGUID);
    // Party members' missiles pass through each other.
    if (InParty(pVictim) && InParty(owner)) return 0;
    float amount = RollDamage();
    const bool critical = roll >= kCriticalRoll;
    if (critical) {
        amount *= 2.0f;
        // A critical with a staking missile gets a second roll: with a resistance of 30, a result
        // of 31 or more stakes. The stake takes the place of the damage, so nothing is dealt or
        // logged.
        if (pVictim->actorType == 0 && (projectFlags & PROJECT_FLAG_STAKES)) {
            const int32_t s = static_cast<int32_t>(simCombat_Random() * 100.0f);
            if (static_cast<float>(s) > pVictim->ComputeEffectsValue(kEffectStakeResist, 0)) {
                pVictim->Stake(ActorOf(owner));
                Destroy(0);
                return 1;
            }
        }
    }
    // A roll of 20 is lethal and 19 normal. This overwrites the projectile's own damage type
    // before it is used below.
    if ((projectFlags & PROJECT_FLAG_ROLLEDTYPE) && pVictim->Speaks())
        damageType = roll >= kLethalRoll ? DAMAGE_LETHAL : DAMAGE_NORMAL;
    const float dealt = pVictim->Damage(this, DAMAGEKIND_MISSILE, damageType, amount, 0, 0);
    simCombat_LogHit(this, pVictim, amount, dealt, critical ? 2.0f : 0.0f);
    // The damage really dealt picks the sound, so a hit that was fully soaked sounds of shield or
    // armor.
    if (pFoley) PlayFoley(SIMCOMBAT_FOLEY_IMPACT + StruckSound(pVictim, dealt > 0.0f), pVictim, nullptr, 0);
    Destroy(0);
    return 1;
}

int GameProjectile::HitThing(GameThing* pHit, SimCollisionHit*) {
    if (!STD_ASSERT(pHit)) return 0;
    // The dead and the shooter do not stop a projectile, nor do plain things and explosions.
    if (gameActor_IsDead(pHit) || pHit->guid == ownerGUID || pHit->type == THING_TYPE_BASE ||
        pHit->type == THING_TYPE_EXPLOSION)
        return 0;
    if (pHit->IsActor()) {
        if (!HitActor(static_cast<GameActor*>(pHit))) return 0;
    } else if (pHit->type == THING_TYPE_CONTAINER) {
        // Containers take the full damage, without a roll. A prop takes none but still stops the
        // projectile.
        static_cast<GameContainer*>(pHit)->Damage(static_cast<float>(damage));
        PlayFoley(SIMCOMBAT_FOLEY_IMPACT + pHit->soundType, pHit, nullptr, 0);
    } else if (pHit->type != THING_TYPE_PROP) {
        return 0;
    }
    if (projectFlags & PROJECT_FLAG_EXPLODEONTHING) SpawnExplosion();
    Destroy(0);
    return 1;
}

int GameProjectile::HitSurface(GameSurface* pSurface, SimCollisionHit* pHitRecord) {
    if (!pSurface) return 0;
    // The mark is made before the explosion flag is tested, so a projectile that does not explode
    // leaves one too.
    if (pWallmark && pHitRecord && pWorld) {
        const GamePlane* pl = simCollision_SurfacePlane(pSurface);
        // The sector number sits in the id's top ten bits: 0x00C00005 gives 3. It is checked
        // against the sector count before it is used as an index.
        const uint32_t sectorIndex = pSurface->id >> 22;
        if (pl && sectorIndex < pWorld->numSectors) {
            const float size = collide ? 2.0f * radius : 0.0f;
            worldEffects_AddDecal(&pWorld->aSectors[sectorIndex], {pl->nx, pl->ny, pl->nz}, pHitRecord->point,
                                  simCombat_Random() * 360.0f, size, kWallmarkMs, pWallmark);
        }
    }
    if (!(projectFlags & PROJECT_FLAG_EXPLODEONSURFACE)) return GameThing::HitSurface(pSurface, pHitRecord);
    SpawnExplosion();
    const RenderMaterial* mat = pSurface->pGroup ? pSurface->pGroup->pMaterial : nullptr;
    // Sound 7 stands in when the surface has no material or its sound number is out of range.
    const uint32_t sound = mat && mat->surfaceSound < RENDERMATERIAL_NUM_SOUNDS ? mat->surfaceSound : 7;
    PlayFoley(SIMCOMBAT_FOLEY_SURFACEHIT + sound, nullptr, nullptr, 0);
    Destroy(0);
    return 1;
}

// Each way out ends in Destroy, so the projectile does not outlive the call, whether or not it
// struck.
uint32_t GameProjectile::HitScan() {
    if (netSession.IsClient() || !pSector) return Destroy(0);
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES | SIMCOLLISION_SKIPDEAD;
    q.pIgnore = this;
    Vector3 dir = matrix.y;
    mathVector_Normalize3(&dir);
    q.TraceRay(pSector, matrix.pos, dir, maxDist);
    // Hits come nearest first, so whatever stops the ray shields what lies behind it.
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (hit->flags & SIMCOLLISION_HIT_THING) {
            GameThing* t = hit->pThing;
            if (t == this || t->guid == ownerGUID) continue;
            // The ray stops in the first actor it strikes, and in a container.
            if (t->IsActor()) {
                // A 0 here, as for a fellow party member, lets the ray go on to the next hit.
                if (HitThing(t, hit)) return Destroy(0);
            } else if (t->type == THING_TYPE_CONTAINER) {
                static_cast<GameContainer*>(t)->Damage(static_cast<float>(damage));
                return Destroy(0);
            }
            // Other things, props among them, do not stop the ray, though they stop a projectile
            // in flight.
            continue;
        }
        if (hit->flags & SIMCOLLISION_HIT_SURFACE) {
            // Moved to the point struck first, because the explosion and the sound start from the
            // projectile.
            SetPos(hit->point);
            HitSurface(hit->pSurface, hit);
            return Destroy(0);
        }
    }
    return Destroy(0);
}

// Needs both the flag and a template; without either the projectile stays as it is.
void GameProjectile::Detonate(float, uint32_t) {
    if (!(projectFlags & PROJECT_FLAG_DETONATES) || !pExplosionTemplate.Get()) return;
    SpawnExplosion();
    Destroy(0);
}
