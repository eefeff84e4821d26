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
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

bool IsPartyPlayer(const GameActor* a) { return a && a->IsPlayer() && (a->actorFlags & ACTOR_FLAG_INPARTY); }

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
    if (gap <= 180.0f * scale) {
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
        if (!floor) {
            // Beyond the floor's edge the leader's own spot is the way.
            a->ActionMove(pLeader->matrix.pos, pLeader->pFloor, 0);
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

    if (makeWayRequester) {
        GameThing* req = gameThing_FindByGUID(makeWayRequester);
        makeWayRequester = 0;
        if (req && req->GetWorld() == a->GetWorld()) {
            Vector3 away = {a->matrix.pos.x - req->matrix.pos.x, a->matrix.pos.y - req->matrix.pos.y, 0.0f};
            const float len = mathVector_Length3(away);
            if (len > 0.0f) {
                away = {away.x / len, away.y / len, 0.0f};
                for (const float step : {80.0f, 40.0f, 20.0f}) {
                    const Vector3 point = {a->matrix.pos.x + away.x * step, a->matrix.pos.y + away.y * step,
                                           a->matrix.pos.z};
                    GameSurface* floor = a->FindFloor(point);
                    SimCollision q;
                    q.Reset();
                    if (floor && !q.FindBlockingThing(a, point) &&
                        a->ActionMove(point, floor, 32) == ACTION_RESULT_STARTED) {
                        nextThink = now + 500;
                        return;
                    }
                }
            }
        }
    }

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
