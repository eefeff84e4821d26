#include "Game/AI/aiParty.h"

#include "Game/AI/aiEnemy.h"
#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgAction.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCollision.h"
#include "Render/renderModel.h"
#include "Render/renderWorld.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

bool IsPartyPlayer(const GameActor* a) { return a && a->IsPlayer() && (a->actorFlags & ACTOR_FLAG_INPARTY); }

GameActor* AsActor(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// A pet follows its master's fight unless a power holds it in a mode of its own.
bool FollowsMaster(const AIState* s)
{
    return !(s->flags & AISTATE_POSSESSED) && !(s->mode >= AIMODE_FRENZIED && s->mode <= AIMODE_AFRAID);
}

// The next think of a pedestrian or flier that stops where it is.
void StandStill(AIState* s)
{
    s->pActor->CancelAction(0, 0);
    s->pActor->StopMoving();
    s->nextThink = stdClock.gameTime + 1000;
}

// One of the class's run of interest points, drawn at random; a class that
// found none draws the first (the run starts at 0); null when the index
// lies outside the world's list.
const GamePlacedPoint* DrawInterestPoint(const AIState* s)
{
    const GameWorld* w = s->pActor->pWorld;
    const uint32_t count = s->numInterestPoints;
    uint32_t k = count ? static_cast<uint32_t>(aiMain_Random() * static_cast<float>(count)) : 0;
    if (count && k > count - 1) k = count - 1;
    const uint32_t i = s->firstInterestPoint + k;
    return i < w->numPlacedPoints ? &w->aPlacedPoints[i] : nullptr;
}

bool Idle(const GameActor* a)
{
    return a->busyUntil <= stdClock.gameTime && !(a->actorFlags & ACTOR_FLAG_DEAD) &&
           !(a->actorState & ACTOR_STATE_DISABLED);
}

float FlatDistance(const Vector3& a, const Vector3& b)
{
    Vector3 d;
    mathVector_Subtract3(&d, a, b);
    return mathVector_Length3(d);
}

// The formation's places: a turn about the vertical and a distance.
struct FormationPoint {
    float degrees;
    float distance;
};
constexpr FormationPoint kFormation[6] = {{0.0f, 130.0f}, {45.0f, 130.0f}, {-45.0f, 130.0f},
                                          {0.0f, 80.0f},  {45.0f, 80.0f},  {-45.0f, 80.0f}};

// Steps aside for the one who asked (a party member blocked by this actor):
// straight away from it, by 80, 40 or 20 units, whichever can be walked.
// The step is tested for what would stop a walker on it; a body or a weapon
// lying on the spot does not, and the walk's own test for room there would
// have kept the actor standing in the way.
bool MakeWay(AIState* s)
{
    GameActor* a = s->pActor;
    const uint32_t now = stdClock.gameTime;
    if (!s->makeWayRequester) return false;
    GameThing* req = gameThing_FindByGUID(s->makeWayRequester);
    s->makeWayRequester = 0;
    if (!req || req->GetWorld() != a->GetWorld()) return false;
    Vector3 away = {a->matrix.pos.x - req->matrix.pos.x, a->matrix.pos.y - req->matrix.pos.y, 0.0f};
    const float len = mathVector_Length3(away);
    if (!(len > 0.0f)) return false;
    away = {away.x / len, away.y / len, 0.0f};
    for (const float step : {80.0f, 40.0f, 20.0f}) {
        const Vector3 point = {a->matrix.pos.x + away.x * step, a->matrix.pos.y + away.y * step, a->matrix.pos.z};
        GameSurface* floor = a->FindFloor(point);
        SimCollision q;
        q.Reset();
        // Aside, not through the wall behind it into the next room.
        if (floor && simCollision_ClearWayFrom(a, point) && !q.FindBlockingThing(a, point) &&
            a->ActionMove(point, floor, ACTION_FLAG_WALK | ACTION_FLAG_NOSPACETEST) == ACTION_RESULT_STARTED) {
            s->nextThink = now + 500;
            return true;
        }
    }
    return false;
}

}  // namespace

bool AIState::FollowLeader(GameActor* pLeader)
{
    GameActor* a = pActor;
    if (!STD_ASSERT(a) || !STD_ASSERT(pLeader)) return false;
    Vector3 offset;
    mathVector_Subtract3(&offset, a->matrix.pos, pLeader->matrix.pos);
    const float gap = mathVector_Length3(offset) - a->radius - pLeader->radius;

    float scale = 1.0f;
    uint32_t slot = 0;
    if (IsPartyPlayer(a) && pLeader->IsPlayer()) {
        const GamePlayer* me = static_cast<const GamePlayer*>(a);
        switch (rpgParty.GetPartyMode(me)) {
            case PARTYMODE_ATTACK: scale = 2.5f; break;
            case PARTYMODE_DEFENSE: scale = 0.8f; break;
            default: scale = 1.0f; break;
        }
        const int mine = rpgParty.IndexOf(me);
        const int lead = rpgParty.pCurrent ? rpgParty.IndexOf(rpgParty.pCurrent) : -1;
        if (mine >= 0) slot = static_cast<uint32_t>(mine - ((lead >= 0 && lead < mine) ? 1 : 0));
    }
    // Near enough, unless a wall stands between (the leader in the next
    // room): then it comes round to the leader's side.
    if (gap <= 180.0f * scale && simCollision_ClearWayFrom(a, pLeader->matrix.pos)) {
        a->StopMoving();
        return false;
    }
    Vector3 dir = {offset.x, offset.y, 0.0f};
    const float len = mathVector_Length3(dir);
    if (len > 0.0f) dir = {dir.x / len, dir.y / len, 0.0f};

    for (uint32_t i = 0; i < 6; ++i) {
        const FormationPoint& f = kFormation[(slot + i) % 6];
        const Vector3 d = aiEnemy_RotateZ(dir, f.degrees);
        const Vector3 point = {pLeader->matrix.pos.x + d.x * f.distance * scale,
                               pLeader->matrix.pos.y + d.y * f.distance * scale, pLeader->matrix.pos.z};
        Vector3 out;
        GameSurface* floor =
            simCollision_FindFloorSurface(point, pLeader->pFloor, pLeader->pSector, 100.0f, &out);
        // A place behind a wall from the leader (in the next room, whose
        // floor lies under it all the same) is no place beside it.
        if (floor && !simCollision_ClearWayFrom(pLeader, out)) floor = nullptr;
        if (!floor) {
            // Beyond the floor's edge the leader's own spot is the way: the
            // leader standing on it, the walk ends beside it.
            a->ActionMove(pLeader->matrix.pos, pLeader->pFloor, ACTION_FLAG_NOSPACETEST);
            return true;
        }
        if (!simCollision_ThingOverlapsAt(a, out)) {
            a->ActionMove(out, floor, 0);
            return true;
        }
    }
    // Every place is taken: the member stays as it is until its next think.
    return false;
}

bool AIState::PartyTooFarFromLeader()
{
    GamePlayer* lead = rpgParty.pCurrent;
    if (!pClass || pClass->breakDist == 0.0f || !STD_ASSERT(lead) || pActor == lead) return false;
    float scale = 1.0f;
    if (IsPartyPlayer(pActor)) {
        switch (rpgParty.GetPartyMode(static_cast<GamePlayer*>(pActor))) {
            case PARTYMODE_ATTACK: scale = 2.5f; break;
            case PARTYMODE_DEFENSE: scale = 0.4f; break;
            default: break;
        }
    }
    if (FlatDistance(pActor->matrix.pos, lead->matrix.pos) <= pClass->breakDist * scale) return false;
    SetTarget(nullptr, 0);
    return true;
}

bool AIState::PartyFindEnemy()
{
    const uint32_t now = stdClock.gameTime;
    if (aiMain_dwMainFlags & AIMAIN_NOPARTYSEEK) {
        nextThink = now + 1000;
        return false;
    }
    nextThink = now + 300;
    GameActor* a = pActor;
    GameActor* best = aiEnemy_Nearest(a, 2500.0f, [this, a](GameActor* o) {
        return o->pAIState && !a->IsAlly(o) && CanSeeTarget(1, o) && !IsLeaveAlone(o);
    });
    if (!best) return false;
    SetTarget(best, 0);
    const int m = gameFoley_FindMode("vox_alert");
    if (m >= 0) a->PlayFoley(static_cast<uint32_t>(m), nullptr, nullptr, 0);
    nextThink = now;
    return true;
}

void AIState::PartyThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 800;
    if (a == rpgParty.pCurrent) return;

    if (MakeWay(this)) return;

    odds = EvaluateOdds();
    if (target) {
        CombatParty();
        if (usedSomething || attacked) return;
    }
    if (!a->IsPlayer()) return;
    GamePlayer* me = static_cast<GamePlayer*>(a);
    if (rpgParty.InParty(me) && rpgParty.GetPartyMode(me) == PARTYMODE_ATTACK && PartyFindEnemy()) return;
    if (rpgParty.IsSelected(me) && rpgParty.pCurrent) {
        if (!Idle(a)) return;
        if (FollowLeader(rpgParty.pCurrent)) return;
    }
    if (IsVeryLowHealth()) {
        if (!UseHealItem(0) && !CastHeal(0) && IsBloodLow()) UseBloodItem(0);
    }
}

// ---------------------------------------------------------------------------
// The call to arms.

void AIState::PartyAttack(GameActor* pEnemy, int bForce)
{
    if (!pActor || !pEnemy || !pEnemy->IsActor() || IsPartyPlayer(pEnemy)) return;
    const bool eager = bForce || IsVeryLowHealth();
    GameActor* candidate = pEnemy;
    // The enemy's neighbours, gathered at the first member that looks for
    // another foe.
    bool gathered = false;
    uint32_t near[SIMCOLLISION_MAX_HITS];
    uint32_t numNear = 0;
    for (GamePlayer* m : rpgParty.aMembers) {
        if (!m || !m->pAIState || !rpgParty.IsSelected(m)) continue;
        AIState* ms = m->pAIState;
        if (rpgParty.GetPartyMode(m) == PARTYMODE_DEFENSE && m != pActor) continue;
        if (!bForce && (m->actionMode == ACTION_FEEDING || m->actionMode == ACTION_FEEDINGALLY)) continue;
        if (m == rpgParty.pCurrent) {
            ms->SetTarget(candidate, 0);
            continue;
        }
        if ((ms->target && !eager) || FlatDistance(m->matrix.pos, pActor->matrix.pos) > 1250.0f) continue;
        if (m != pActor && !eager && aiMain_Random() < 0.66f) {
            if (!gathered && pEnemy->pSector) {
                SimCollision q;
                q.Reset();
                q.flags |= SIMCOLLISION_SKIPDEAD;
                q.kindMask = ~(1u << THING_TYPE_ACTOR);
                q.ThingsInSphere(pEnemy->matrix.pos, 750.0f, pEnemy->pSector);
                for (uint32_t i = 0; i < q.numHits && numNear < SIMCOLLISION_MAX_HITS; ++i)
                    if ((q.aHits[i].flags & SIMCOLLISION_HIT_THING) && q.aHits[i].pThing &&
                        q.aHits[i].pThing->GetType() == THING_TYPE_ACTOR)
                        near[numNear++] = q.aHits[i].pThing->GetGUID();
            }
            gathered = true;
            if (numNear) {
                uint32_t k = static_cast<uint32_t>(aiMain_Random() * static_cast<float>(numNear));
                if (k >= numNear) k = numNear - 1;
                GameActor* o = AsActor(gameThing_FindByGUID(near[k]));
                if (o && o->pAIState && o->pAIState->defaultMode == AIMODE_ENEMYSEARCH) candidate = o;
            }
        }
        GameActor* mine = candidate;
        if (!ms->CanSeeTarget(0, mine)) {
            if (mine == pEnemy || !ms->CanSeeTarget(0, pEnemy)) continue;
            mine = pEnemy;
        }
        ms->SetTarget(mine, 0);
    }
}

// ---------------------------------------------------------------------------
// Pedestrians and fliers.

void AIState::PedWanderThink()
{
    const uint32_t now = stdClock.gameTime;
    if (aiMain_dwMainFlags & AIMAIN_NOPEDWANDER) {
        StandStill(this);
        return;
    }
    GameActor* a = pActor;
    const bool runs = pClass && (pClass->mindFlags & AIMIND_RUNS);
    if (Idle(a) && !a->IsMoving() && a->pWorld && a->pWorld->numPlacedPoints && numInterestPoints) {
        const GamePlacedPoint* p = DrawInterestPoint(this);
        if (p && p->pFloor) {
            if (pClass && pClass->wanderRadius != 0.0f &&
                FlatDistance(p->position, a->startMatrix.pos) > pClass->wanderRadius) {
                nextThink = now + 500;
                return;
            }
            a->ActionMove(p->position, p->pFloor, runs ? 16 : 32);
        }
    }
    nextThink = now + 1000 + static_cast<uint32_t>(aiMain_Random() * (runs ? 1000.0f : 5000.0f));
}

void AIState::PedFlyThink()
{
    const uint32_t now = stdClock.gameTime;
    if (aiMain_dwMainFlags & AIMAIN_NOPEDFLY) {
        StandStill(this);
        return;
    }
    GameActor* a = pActor;
    if (Idle(a) && !a->IsMoving() && a->pWorld && a->pWorld->numPlacedPoints && a->pSector) {
        const GamePlacedPoint* p = DrawInterestPoint(this);
        if (p && p->pInSector) {
            const Vector3 from = {a->matrix.pos.x, a->matrix.pos.y, a->matrix.pos.z + 50.0f};
            const Vector3 to = {p->position.x, p->position.y, p->position.z + 50.0f};
            GameSector* fromSector = a->pSector->LocatePoint(from);
            GameSector* toSector = p->pInSector->LocatePoint(to);
            if (!fromSector) fromSector = a->pSector;
            if (!toSector) toSector = p->pInSector;
            Vector3 d;
            mathVector_Subtract3(&d, to, from);
            const float len = mathVector_Length3(d);
            bool clear = len <= 0.0f;
            if (!clear) {
                const float reach = len * 0.975f;
                const Vector3 there = {d.x / len, d.y / len, d.z / len};
                const Vector3 back = {-there.x, -there.y, -there.z};
                clear = simCollision_TraceThroughPortals(a->pWorld, from, fromSector, there, 0, reach, nullptr,
                                                         nullptr) ||
                        simCollision_TraceThroughPortals(a->pWorld, to, toSector, back, 0, reach, nullptr, nullptr);
            }
            if (!clear) {
                nextThink = now + 500;
                return;
            }
            a->WalkToward(p->position, p->pFloor, a->runSpeed, 0, 0);
        }
    }
    nextThink = now + 1000 + static_cast<uint32_t>(aiMain_Random() * 15000.0f);
}

// ---------------------------------------------------------------------------
// Pets.

int AIPetList::Add(GameActor* pPet)
{
    if (!STD_ASSERT(pPet && pPet->pAIState) || !STD_ASSERT(pMaster)) return 0;
    // Bound again (a second domination) it keeps its one slot.
    for (uint32_t slot : aPets)
        if (slot == pPet->GetGUID()) {
            pPet->pAIState->MakePet(pMaster);
            return 1;
        }
    for (uint32_t& slot : aPets) {
        if (slot) continue;
        pPet->pAIState->MakePet(pMaster);
        slot = pPet->GetGUID();
        return 1;
    }
    return 0;
}

int AIPetList::Remove(GameActor* pPet)
{
    if (!pPet) return 0;
    for (uint32_t& slot : aPets) {
        if (slot != pPet->GetGUID()) continue;
        if (pPet->pAIState && pMaster) pPet->pAIState->ReleasePet(pMaster);
        slot = 0;
        return 1;
    }
    return 0;
}

void AIPetList::ReleaseAll()
{
    for (uint32_t& slot : aPets) {
        GameActor* pet = slot ? AsActor(gameThing_FindByGUID(slot)) : nullptr;
        if (pet && pet->pAIState && pMaster && pet->pAIState->master == pMaster->GetGUID())
            pet->pAIState->ReleasePet(pMaster);
        slot = 0;
    }
}

void AIPetList::SetTarget(GameThing* pTarget)
{
    // Pets of pets follow too; masters that dominate each other would pass
    // the target round for ever.
    static uint32_t depth = 0;
    if (depth >= AIPET_MAXDEPTH) return;
    ++depth;
    for (uint32_t slot : aPets) {
        GameActor* pet = slot ? AsActor(gameThing_FindByGUID(slot)) : nullptr;
        if (pet && pet->pAIState && FollowsMaster(pet->pAIState)) pet->pAIState->SetTarget(pTarget, 0);
    }
    --depth;
}

uint32_t AIPetList::Count() const
{
    uint32_t n = 0;
    for (uint32_t slot : aPets) n += slot != 0;
    return n;
}

void AIState::MakePet(GameActor* pMaster)
{
    if (!STD_ASSERT(pMaster)) return;
    flags |= AISTATE_PET;
    master = pMaster->GetGUID();
    SetMode(AIMODE_PET, 0);
    nextThink = stdClock.gameTime + 100;
    if (pMaster->pAIState) {
        if (GameActor* t = pMaster->pAIState->GetTarget()) SetTarget(t, 0);
    }
}

void AIState::ReleasePet(GameActor* pMaster)
{
    if (!pMaster || master != pMaster->GetGUID()) return;
    const uint32_t now = stdClock.gameTime;
    master = 0;
    if (pActor->actorFlags & ACTOR_FLAG_SUMMONED) {
        // A summoned pet flees the one who called it and fades away.
        nextThink = now + 100;
        EnterAfraid(pMaster, 1);
        pActor->expireTime = now + 5000;
        if (pActor->pRenderModel) pActor->pRenderModel->SetAlpha(0.0f, 5000);
        return;
    }
    flags &= ~AISTATE_PET;
    SetMode(defaultMode, 0);
    nextThink = now + 100;
    SetTarget(nullptr, 0);
}

bool AIState::PetTooFarFromMaster()
{
    GameActor* m = AsActor(gameThing_FindByGUID(master));
    if (!pClass || pClass->breakDist == 0.0f || !m) return false;
    if (FlatDistance(pActor->matrix.pos, m->matrix.pos) <= pClass->breakDist) return false;
    SetTarget(nullptr, 0);
    return true;
}

void AIState::PetThink()
{
    nextThink = stdClock.gameTime + 1000;
    // A pet following its master makes way for the party as a member does.
    if (MakeWay(this)) return;
    if (IsVeryLowHealth() && CastHeal(0)) return;
    if (target) {
        CombatPet();
        if (usedSomething || attacked) return;
    }
    if (!Idle(pActor)) return;
    if (GameActor* m = AsActor(gameThing_FindByGUID(master))) {
        if (m->pWorld == pActor->pWorld) FollowLeader(m);
    }
}
