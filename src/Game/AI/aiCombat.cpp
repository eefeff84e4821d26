/*
 * Picks and starts what an AI-controlled actor does in a fight: strike, sidestep, cast a
 * discipline or use an item. CombatEnemy, CombatParty and CombatPet each run one step: set the
 * next think time, check the target, offer the turn to UseDisciplinesAndItems and attack only if
 * that used nothing. That choice rests on the health and blood thresholds, which party stance
 * scales, and on the odds grade from 0 to 7 that EvaluateOdds computes from nearby strengths.
 * Casts go through Cast and PickDiscipline, items through UseItemOfKind and PickItem, with a
 * next-allowed time for each sort of action. Both picks fill candidate arrays shared by all
 * actors, so aiCombat_Startup must run first; without it they return null.
 */
#include "Game/AI/aiCombat.h"

#include <cmath>
#include <cstdio>

#include "Game/AI/aiEvent.h"
#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCollision.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

// Scratch lists refilled from zero by each pick. They hold borrowed pointers: the actor's lists
// keep the instances and items, and nothing here deletes them.
RpgDisciplineInstance** aiCombat_apDisciplines = nullptr;
GameItem** aiCombat_apItems = nullptr;
uint32_t aiCombat_numDisciplines = 0;
uint32_t aiCombat_numItems = 0;

// PickItem passes over an item with this bit, whatever its effects.
constexpr uint32_t ITEM_FLAG_NOAIUSE = 0x10000;

// Party stance scales: rows by test, columns attack, neutral, defense.
constexpr float kScale[4][3] = {
    {1.2f, 1.0f, 0.75f},
    {0.8f, 1.0f, 1.8f},
    {1.2f, 1.0f, 0.7f},
    {1.25f, 1.0f, 0.5f},
};

bool IsPartyPlayer(const GameActor* a) { return a->IsPlayer() && (a->actorFlags & ACTOR_FLAG_INPARTY); }

// Candidates past the limit are dropped, so a very long list only loses its tail and the count
// stays a valid divisor for the pick.
void AddDisciplineCandidate(RpgDisciplineInstance* d)
{
    if (aiCombat_numDisciplines < AICOMBAT_MAXCANDIDATES) aiCombat_apDisciplines[aiCombat_numDisciplines++] = d;
}

void AddItemCandidate(GameItem* it)
{
    if (aiCombat_numItems < AICOMBAT_MAXCANDIDATES) aiCombat_apItems[aiCombat_numItems++] = it;
}

// The bare cost, without the actor's cost multiplier: CanPickDiscipline applies that itself, while
// the blood reserve in Cast compares against this plain figure.
float CostOf(const RpgDisciplineInstance* d)
{
    return (d->flags & DISCINST_FLAG_FREE) ? 0.0f : static_cast<float>(d->pEntry->CostOf(d->level));
}

// Whether the AI may pick the instance for a cast of the category: one the
// actor has learned, can afford (cost by the effects' cost multiplier against
// its blood, a human's mana), whose range reaches the target and whose
// category fits (10 stands for every offensive one).
bool CanPickDiscipline(const GameActor* a, const RpgDisciplineInstance* d, uint32_t category, const GameThing* pTarget)
{
    const RpgDisciplineEntry* e = d->pEntry;
    // A negative level marks a discipline not learned; level 0 already counts as learned.
    if (!e || d->level < 0) return false;
    if (category == AICAT_OFFENSE ? e->aiCategory < AICAT_OFFENSE : e->aiCategory != category) return false;
    const float cost = CostOf(d);
    const float pool = a->stats[a->actorType == 2 ? RPG_STAT_MANA : RPG_STAT_BLOOD];
    // The multiplier scales the cost before the comparison: a cost of 20 at a multiplier of 1.5
    // needs 30 in the pool, and exactly 30 is enough.
    if (cost * a->ComputeEffectsValue(31, 0) > pool) return false;
    return !pTarget || e->InRange(a->matrix.pos, pTarget->matrix.pos);
}
bool HasHotKeySlot(const RpgDisciplineInstance* d) { return d->slot >= 0; }
// The AI's casts go only at what is already in reach: its own steps close in.
uint32_t StartCast(GameActor* a, GameThing* pTarget, RpgDisciplineInstance* d)
{
    return a->ActionCast(pTarget, nullptr, d, ACTION_FLAG_ONLYINREACH, nullptr);
}
// One charge of an item through the inventory's rules: used when it spent a
// charge or went (the last one).
bool UseOneCharge(GameActor* a, GameItem* it)
{
    // The amount is noted before the use for comparison afterwards. The item is looked at again
    // only when Use returned 0; then a changed amount or a changed owner still counts as used.
    const uint32_t before = it->amount;
    const int r = it->Use(1, 0);
    return r != 0 || it->amount != before || it->pOwner != a;
}

// A weapon mode that needs ammunition and has none.
bool IsEmpty(const GameWeaponMode& m) { return m.maxAmmo && !m.ammo; }

// A player's switch to the first carried weapon that can still strike.
bool EquipLoadedWeapon(GameActor* a)
{
    // The cast to GamePlayer below relies on this test. A weapon that EquipWeapon refuses does not
    // end the search; the next one in the pack is tried.
    if (!a->IsPlayer()) return false;
    for (GameItem* it = a->pInventory; it; it = it->pNextInInventory) {
        if (!it->IsWeapon() || it == a->pWeapon) continue;
        GameWeapon* w = static_cast<GameWeapon*>(it);
        if (IsEmpty(w->CurMode())) continue;
        if (static_cast<GamePlayer*>(a)->EquipWeapon(w)) return true;
    }
    return false;
}

// The held weapon's current mode, or null without a weapon.
const GameWeaponMode* HeldMode(const GameActor* a) { return a->pWeapon ? &a->pWeapon->CurMode() : nullptr; }

}  // namespace

void aiCombat_Startup()
{
    aiCombat_apDisciplines = new RpgDisciplineInstance*[AICOMBAT_MAXCANDIDATES];
    aiCombat_apItems = new GameItem*[AICOMBAT_MAXCANDIDATES];
    aiCombat_numDisciplines = aiCombat_numItems = 0;
}

// Frees the two arrays but none of the objects they point to. Clearing the pointers makes a later
// pick return null instead of reading freed memory.
void aiCombat_Shutdown()
{
    delete[] aiCombat_apDisciplines;
    delete[] aiCombat_apItems;
    aiCombat_apDisciplines = nullptr;
    aiCombat_apItems = nullptr;
    aiCombat_numDisciplines = aiCombat_numItems = 0;
}

// Gives the stance as a column of kScale, or -1 for an actor without one. The party flag alone is
// not enough: the player must also be found in rpgParty.
int aiCombat_PartyModeOf(const GameActor* a)
{
    if (!a || !IsPartyPlayer(a)) return -1;
    const GamePlayer* p = static_cast<const GamePlayer*>(a);
    if (rpgParty.IndexOf(p) < 0) return -1;
    return static_cast<int>(rpgParty.GetPartyMode(p));
}

// Grades own strength against the enemy's: 1 is the best odds, 7 the worst, and 0 means no enemy
// strength to weigh. Own 300 against 200 is 1.5, grade 3; own 170 against 200 is 0.85, grade 5.
// Sums may be negative: an enemy sum of zero or less gives 0, and a negative own sum falls through
// to 7.
uint32_t aiCombat_OddsOf(int64_t own, int64_t enemy)
{
    if (enemy <= 0) return 0;
    const double r = static_cast<double>(own) / static_cast<double>(enemy);
    if (r >= 3.0) return 1;
    if (r >= 2.0) return 2;
    if (r >= 1.0) return 3;
    if (r >= 0.9) return 4;
    if (r >= 0.8) return 5;
    if (r >= 0.5) return 6;
    return 7;
}

// ---------------------------------------------------------------------------
// Thresholds.

float AIState::PartyScale(int test) const
{
    const int m = aiCombat_PartyModeOf(pActor);
    // Actors outside the party and unknown tests or stances get the neutral 1.0, so callers can
    // multiply without asking first.
    if (m < 0 || m > 2 || test < 0 || test > 3) return 1.0f;
    return kScale[test][m];
}

bool AIState::IsBloodLow() const
{
    if (!pClass) return false;
    const float* st = pActor->stats;
    const bool mana = pActor->actorType == 2;
    const float pool = mana ? st[RPG_STAT_MANAPOOL] : st[RPG_STAT_BLOODPOOL];
    const float cur = mana ? st[RPG_STAT_MANA] : st[RPG_STAT_BLOOD];
    return pool * pClass->lowBlood * PartyScale(AISCALE_HEALTH) >= cur;
}

bool AIState::IsVeryLowHealth() const
{
    return pClass && pActor->health <= pActor->maxHealth * pClass->veryLowHealth * PartyScale(AISCALE_HEALTH);
}

bool AIState::IsLowHealth() const
{
    return pClass && pActor->health <= pActor->maxHealth * pClass->lowHealth * PartyScale(AISCALE_HEALTH);
}

// Measured against current health, not the maximum, so the same hit weighs more on a wounded
// actor. With a highDamage of 0.4 and a scale of 1, a hit of 20 is high at 50 health but not at
// 60.
bool AIState::IsHighDamage(float amount) const
{
    return pClass && amount >= pActor->health * pClass->highDamage * PartyScale(AISCALE_DAMAGE);
}

// ---------------------------------------------------------------------------
// Strength and odds.

int32_t GameActor::GetStrength() const
{
    // One number for fighting worth: stats, soaks, weapon, generation and disciplines add to it,
    // then wounds and a drained pool take away. It can end below zero, and EvaluateOdds sums it
    // signed.
    double s = static_cast<double>(stats[RPG_STAT_STRENGTH]) + stats[RPG_STAT_DEXTERITY] + stats[RPG_STAT_STAMINA] +
               maxHealth + soaks[DAMAGE_NORMAL] + soaks[DAMAGE_LETHAL];
    // Converting NaN or infinity to an integer is undefined, so such a sum starts from 0.
    if (!std::isfinite(s)) s = 0.0;
    int64_t v = static_cast<int64_t>(s);
    if (const GameWeaponMode* m = HeldMode(this)) v = static_cast<int64_t>(m->damage) + v + m->accuracy;
    const float gen = stats[RPG_STAT_GENERATION];
    // Only actor type 0 with a generation below 13 gains here: generation 8 adds (14 - 8) * 50 =
    // 300, generation 13 adds nothing.
    if (actorType == 0 && gen < 13.0f && std::isfinite(gen)) v = static_cast<int64_t>((14.0 - gen) * 50.0) + v;
    // A level 3 discipline adds 40; one not learned, at level -1, adds 0.
    for (const RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext) v += (d->level + 1) * 10;
    // A maximum of zero or less gives a ratio of 0, and so the full deduction of 200.
    const float r = maxHealth > 0.0f ? health / maxHealth : 0.0f;
    if (r >= 0.95f) {
    } else if (r > 0.9f) v -= 25;
    else if (r > 0.75f) v -= 50;
    else if (r > 0.5f) v -= 100;
    else if (r > 0.25f) v -= 150;
    else v -= 200;
    // Types other than 0 and 2 keep the health ratio here, so their wounds count twice. The added
    // 1 avoids dividing by an empty pool: 0 of 0 becomes 1/1, with no deduction. Blood 49 of 99 is
    // exactly 0.5, which is not above 0.5, and costs 100.
    float p = r;
    if (actorType == 0) p = (stats[RPG_STAT_BLOOD] + 1.0f) / (stats[RPG_STAT_BLOODPOOL] + 1.0f);
    else if (actorType == 2) p = (stats[RPG_STAT_MANA] + 1.0f) / (stats[RPG_STAT_MANAPOOL] + 1.0f);
    if (p >= 0.95f) {
    } else if (p > 0.9f) v -= 20;
    else if (p > 0.75f) v -= 50;
    else if (p > 0.5f) v -= 75;
    else if (p > 0.25f) v -= 100;
    else v -= 150;
    // The sum is kept in 64 bits, so it can be clamped here before it is narrowed.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t AIState::EvaluateOdds()
{
    GameActor* a = pActor;
    // An actor in no sector gets 0, the same grade as one with no enemy near.
    if (!a->pSector) return 0;
    SimCollision q;
    q.Reset();
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    q.ThingsInSphere(a->matrix.pos, AICOMBAT_ODDSRADIUS, a->pSector);
    // Strengths are summed signed: a weak actor lowers its side's sum.
    int64_t own = 0, enemy = 0;
    bool selfCounted = false;
    for (uint32_t i = 0; i < q.numHits; ++i) {
        GameThing* t = q.aHits[i].pThing;
        if (!(q.aHits[i].flags & SIMCOLLISION_HIT_THING) || !t || !t->IsActor()) continue;
        GameActor* o = static_cast<GameActor*>(t);
        // Pets count for neither side. This comes before the self test, so an actor that is itself
        // a pet is not counted in the loop.
        if (o->AIIsPet()) continue;
        if (o == a) selfCounted = true;
        // Whoever is not an ally counts as an enemy, whether fighting or not.
        if (o == a || a->IsAlly(o)) own += o->GetStrength();
        else enemy += o->GetStrength();
    }
    // Adds the actor when the loop did not, as for a pet or when the query did not return it.
    if (!selfCounted) own += a->GetStrength();
    return aiCombat_OddsOf(own, enemy);
}

// ---------------------------------------------------------------------------
// Attacks and the combat steps.

int AIState::Attack(GameThing* pTarget)
{
    // The alternative attack is the weapon's second mode.
    const bool alt = pClass && pClass->attackAlt > 0.0f && aiMain_Random() < pClass->attackAlt;
    // The mode is set before the attack starts, and on each attack, so an earlier alternative does
    // not stick. A weapon with one mode keeps it even when the alternative was drawn.
    if (pActor->pWeapon && pActor->pWeapon->numModes > 1) pActor->pWeapon->curMode = alt ? 1 : 0;
    pActor->ActionAttack(pTarget, alt ? 1 : 0, 0);
    Broadcast(AIEVENT_ATTACKING, pTarget, 500.0f);
    lastAttackTime = stdClock.gameTime;
    attacked = 1;
    return 1;
}

void AIState::CombatEnemy()
{
    const uint32_t now = stdClock.gameTime;
    const uint32_t rate = pClass ? pClass->attackRate : 2000;
    // Set before any test, so an early return still waits a full attack rate; branches that want a
    // quicker retry overwrite it.
    nextThink = now + rate;
    if (!target) return;
    GameActor* t = GetTarget();
    if (!t || !IsValidTarget(t)) {
        SetTarget(nullptr, 0);
        RestoreDefaultMode();
        return;
    }
    if (IsLeaveAlone(t)) {
        SetTarget(nullptr, 0);
        RestoreDefaultMode();
        nextThink = now + 100;
        return;
    }
    // Comes before the attack flag is tested, so an enemy barred from attacking may still cast.
    if (UseDisciplinesAndItems(t)) {
        usedSomething = 1;
        return;
    }
    if (aiMain_dwMainFlags & AIMAIN_NOENEMYATTACK) {
        nextThink = now + 100;
        return;
    }
    const GameWeaponMode* m = HeldMode(pActor);
    if (!m) {
        SetTarget(nullptr, 0);
        return;
    }
    // Out of range the target is kept and nothing is done in this step.
    if (pActor->IsWithinRange(t, m->maxDistance)) {
        // Spreads out the attacks of enemies sharing a rate: at 2000 ms, a draw of 0.5 gives 2000
        // + 200 = 2200 ms.
        nextThink = now + rate + static_cast<uint32_t>(static_cast<float>(rate) * 0.2f * aiMain_Random());
        Attack(t);
    }
}

namespace {

// The state's target while it is still one to fight; a lost one is dropped.
GameActor* KeptTarget(AIState* s)
{
    // A null result tells the caller to end its step. Only the target is dropped; the mode is left
    // as it is.
    if (!s->target) return nullptr;
    GameActor* t = s->GetTarget();
    if (t && s->IsValidTarget(t)) return t;
    s->SetTarget(nullptr, 0);
    return nullptr;
}

// A ranged mode in reach of the target without a line of fire: sidestep.
bool MustStrafe(GameActor* a, const GameWeapon* w, GameActor* t)
{
    // A target beyond the weapon's distance does not ask for a sidestep, so the caller goes on to
    // Attack.
    return (w->CurMode().flags & 1) && a->IsWithinRange(t, w->CurMode().maxDistance) && !simCollision_CanSee(a, t);
}

}  // namespace

void AIState::CombatParty()
{
    const uint32_t now = stdClock.gameTime;
    nextThink = now + (pClass ? pClass->attackRate : 2000);
    // A member that has gone too far from its leader lets its foe go.
    if (!target || (rpgParty.pCurrent && PartyTooFarFromLeader())) return;
    GameActor* t = KeptTarget(this);
    if (!t) return;
    if (IsLeaveAlone(t)) {
        SetTarget(nullptr, 0);
        RestoreDefaultMode();
        nextThink = now + 100;
        return;
    }
    UpdateTargetVector();
    if (UseDisciplinesAndItems(t)) {
        usedSomething = 1;
        return;
    }
    if (aiMain_dwMainFlags & AIMAIN_NOPARTYATTACK) {
        nextThink = now + 100;
        return;
    }
    GameWeapon* w = pActor->pWeapon;
    // An empty weapon is refilled from the member's pack first; failing
    // that, a player takes up another weapon that can still strike.
    if (w && IsEmpty(w->CurMode()) && !w->ReloadFromInventory()) {
        // Taking up the other weapon uses this step; the attack comes with a later think. A
        // successful reload, by contrast, goes on to strike in this same step.
        if (EquipLoadedWeapon(pActor)) return;
        // Reported at most once every 5 seconds. Without a status bar output the time is not
        // moved, so the message is still due when one appears.
        if (outOfAmmoTime <= now && cuiStatusBar_HasOutput()) {
            char args[80] = "";
            gameString_AppendArgument(args, sizeof args, 'A', pActor->GetName());
            cuiStatusBar_PrintColor(0xFFFFFF00, "%s", gameString_Format("RPG_OUTOFAMMO", args));
            outOfAmmoTime = now + 5000;
        }
        return;
    }
    // Reset once the member is no longer held up by an empty weapon, so the next time it runs dry
    // is reported at once.
    outOfAmmoTime = 0;
    // A member without a weapon skips this and still reaches Attack, unlike an enemy or a pet,
    // which drops its target.
    if (w && MustStrafe(pActor, w, t)) {
        Strafe(t);
        attacked = 1;
        return;
    }
    Attack(t);
}

void AIState::CombatPet()
{
    const uint32_t now = stdClock.gameTime;
    nextThink = now + (pClass ? pClass->attackRate : 2000);
    // So does a pet too far from its master.
    if (!target || PetTooFarFromMaster()) return;
    GameActor* t = KeptTarget(this);
    if (!t) return;
    // A pet must hold a weapon to go on; the code below reads its mode through MustStrafe.
    if (IsLeaveAlone(t) || !pActor->pWeapon) {
        SetTarget(nullptr, 0);
        nextThink = now + 100;
        return;
    }
    UpdateTargetVector();
    if (UseDisciplinesAndItems(t)) {
        usedSomething = 1;
        return;
    }
    GameWeapon* w = pActor->pWeapon;
    if (MustStrafe(pActor, w, t)) {
        Strafe(t);
        return;
    }
    Attack(t);
}

// ---------------------------------------------------------------------------
// Disciplines and items.

bool AIState::UseDisciplinesAndItems(GameThing* pTarget)
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    // Returning false lets the caller go on to its weapon attack; true means that the turn is
    // spent.
    if (a->IsPlayer() ? (aiMain_dwMainFlags & AIMAIN_NOPARTYCAST) : (aiMain_dwMainFlags & AIMAIN_NONPCCAST)) {
        nextThink = now + 1000;
        return false;
    }
    // An actor with no disciplines leaves here, before the items are looked at.
    if (mode == AIMODE_FRENZIED || !a->pDisciplines) return false;
    // With all of these times still ahead, the thresholds need not be worked out.
    if (healTime > now && buffTime > now && damageTime > now && feedCastTime > now && category4Time > now &&
        category3Time > now && category5Time > now)
        return false;
    if (a->busyUntil > now || (a->actorFlags & ACTOR_FLAG_DEAD) || (a->actorState & ACTOR_STATE_DISABLED))
        return false;
    const bool lowHealth = IsLowHealth();
    const bool veryLow = IsVeryLowHealth();
    const bool lowBlood = IsBloodLow();
    // The order is the priority: an item first, then a heal cast, then category 4. The chain stops
    // at the first success, so one call uses one thing at most.
    if (lowHealth && (UseHealItem(0) || CastHeal(0) || CastCategory4(0))) return true;
    if ((veryLow || lowBlood) && UseBloodItem(0)) return true;
    if (odds > 1 && veryLow && (UseHealItem(0) || CastHeal(0))) return true;
    if (odds > 2 && veryLow && CastCategory4(0)) return true;
    // At grades 0 to 3 low blood ends the pass here, so nothing below spends more of it. At grades
    // 4 to 7 the actor goes on in spite of it.
    if (odds < 4 && lowBlood) return false;
    // Time since the target was set decides the opening moves: the worse the odds, the more of the
    // three casts below are open. Grade 3 allows only the buff, grade 4 adds category 4, grade 5
    // and up category 3. Grade 0 fails every one of these tests.
    const uint32_t since = now - targetTime;
    if (odds > 2 && since < 2000 && CastBuff(0)) return true;
    if (odds > 3 && since < 8000 && CastCategory4(0)) return true;
    if (odds > 4 && since < 5000 && CastCategory3(0)) return true;
    if (!pTarget) return false;
    if (odds < 2 && lowBlood && CastFeed(pTarget, 0)) return true;
    if (a->actorType == 0) {
        // These draws come before the chance and the time that CastFeed applies itself, so the
        // real rate of feeding is lower. Party members try twice as often as others.
        const bool party = IsPartyPlayer(a);
        if (lowBlood && aiMain_Random() < (party ? 0.3f : 0.15f) && CastFeed(pTarget, 0)) return true;
        if (aiMain_Random() < (party ? 0.1f : 0.05f) && CastFeed(pTarget, 0)) return true;
    }
    // At three to one or better (grade 1), or with no enemy strength (grade 0), no damage cast is
    // spent and the weapon does the work.
    if (odds > 1 && CastDamage(pTarget, 0)) return true;
    return false;
}

namespace {

// The fixed part of one sort of cast; rates and chances are worked out on each call and passed to
// Cast beside it.
struct CastRule {
    uint32_t category;
    // Bits of aiMain_dwMainFlags that close this cast, one for players and one for everyone else.
    uint32_t playerGate, npcGate;
    // Milliseconds until the next think when the gate is closed.
    uint32_t closedDelay;
    uint32_t event;
};

}  // namespace

// One cast: the flag gate, the own time, the chance, the pick and the start.
static bool Cast(AIState* s, const CastRule& r, uint32_t* pTime, int bForce, float chance, uint32_t failDelay,
                 uint32_t successDelay, GameThing* pTarget, float reserve)
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = s->pActor;
    // The gate holds even for a forced cast; bForce only skips the time test.
    if (aiMain_dwMainFlags & (a->IsPlayer() ? r.playerGate : r.npcGate)) {
        s->nextThink = now + r.closedDelay;
        return false;
    }
    if (!bForce && *pTime > now) return false;
    // A negative chance means no draw at all. A failed draw moves the time, so the chance is not
    // rolled again at every think.
    if (chance >= 0.0f && !(aiMain_Random() < chance)) {
        *pTime = now + failDelay;
        return false;
    }
    // When nothing fits, or the start below is refused, the time stays as it was and the next
    // think may try again.
    RpgDisciplineInstance* d = s->PickDiscipline(r.category, pTarget);
    if (!d) return false;
    // A player keeps a reserve of blood: the cast picked is refused when
    // paying for it would leave less (the pick is not made again without it).
    if (a->IsPlayer() && reserve > 0.0f && a->stats[RPG_STAT_BLOOD] - CostOf(d) < reserve) return false;
    if (StartCast(a, pTarget, d) != ACTION_RESULT_STARTED) return false;
    *pTime = now + successDelay;
    // Only an attack cast names its target to the listeners; the others send null.
    s->Broadcast(r.event, r.event == AIEVENT_CASTATTACK ? pTarget : nullptr, 500.0f);
    return true;
}

// Shares healTime with UseHealItem, so a healing item also holds back the heal cast, and the other
// way round.
bool AIState::CastHeal(int bForce)
{
    static const CastRule r{AICAT_HEAL, AIMAIN_NOPARTYHEAL, AIMAIN_NONPCHEAL, 1000, AIEVENT_CASTHEAL};
    return Cast(this, r, &healTime, bForce, -1.0f, 0, pClass ? pClass->discHealRate : 2000, nullptr, 0.0f);
}

bool AIState::CastBuff(int bForce)
{
    static const CastRule r{AICAT_BUFF, AIMAIN_NOPARTYBUFF, AIMAIN_NONPCBUFF, 1000, AIEVENT_CASTBUFF};
    const uint32_t rate = pClass ? pClass->discBuffRate : 20000;
    // A higher scale makes the buff likelier and also shrinks the blood reserve below: 30 at a
    // scale of 1, 60 at 0.5.
    const float chance = bForce ? -1.0f : (pClass ? pClass->discBuffPercent : 0.75f) * PartyScale(AISCALE_BUFF);
    // A failed draw waits at least the full rate and up to about a quarter more: 20000 ms with a
    // draw of 0.4 gives 22000.
    const uint32_t fail = static_cast<uint32_t>(static_cast<float>(rate) * (1.0f + 0.25f * aiMain_Random()));
    return Cast(this, r, &buffTime, bForce, chance, fail, rate, nullptr, 30.0f / PartyScale(AISCALE_BUFF));
}

bool AIState::CastDamage(GameThing* pTarget, int bForce)
{
    static const CastRule r{AICAT_OFFENSE, AIMAIN_NOPARTYDAMAGE, AIMAIN_NONPCDAMAGE, 250, AIEVENT_CASTATTACK};
    const uint32_t rate = pClass ? pClass->discDamageRate : 4000;
    const float chance =
        bForce ? -1.0f : (pClass ? pClass->discDamagePercent : 0.5f) * PartyScale(AISCALE_OFFENSE);
    // Here a failed draw may be retried soon: a draw of 0.25 at 4000 ms waits only 1000 ms.
    const uint32_t fail = static_cast<uint32_t>(aiMain_Random() * static_cast<float>(rate));
    return Cast(this, r, &damageTime, bForce, chance, fail, rate, pTarget, 0.0f);
}

// The chance is not scaled by party stance, unlike CastDamage. Category 6 must match exactly, and
// the target must be in the discipline's range.
bool AIState::CastFeed(GameThing* pTarget, int bForce)
{
    static const CastRule r{6, AIMAIN_NOPARTYSPECIAL, AIMAIN_NONPCSPECIAL, 250, AIEVENT_CASTATTACK};
    const uint32_t rate = pClass ? pClass->discFeedRate : 12000;
    const float chance = bForce ? -1.0f : (pClass ? pClass->discFeedPercent : 0.5f);
    const uint32_t fail = static_cast<uint32_t>(aiMain_Random() * static_cast<float>(rate));
    return Cast(this, r, &feedCastTime, bForce, chance, fail, rate, pTarget, 0.0f);
}

// No draw and a fixed 20 seconds between casts, whatever the actor's class says. The gate flags
// are shared with feeding and with categories 3 and 5.
bool AIState::CastCategory4(int bForce)
{
    static const CastRule r{4, AIMAIN_NOPARTYSPECIAL, AIMAIN_NONPCSPECIAL, 250, AIEVENT_CASTOTHER};
    return Cast(this, r, &category4Time, bForce, -1.0f, 0, 20000, nullptr, 0.0f);
}

// A player must keep 30 blood after paying, with no stance scaling; other actors are held to no
// reserve.
bool AIState::CastCategory3(int bForce)
{
    static const CastRule r{3, AIMAIN_NOPARTYSPECIAL, AIMAIN_NONPCSPECIAL, 250, AIEVENT_CASTOTHER};
    return Cast(this, r, &category3Time, bForce, -1.0f, 0, 45000, nullptr, 30.0f);
}

bool AIState::CastCategory5(int bForce)
{
    static const CastRule r{5, AIMAIN_NOPARTYSPECIAL, AIMAIN_NONPCSPECIAL, 250, AIEVENT_CASTOTHER};
    return Cast(this, r, &category5Time, bForce, -1.0f, 0, 45000, nullptr, 0.0f);
}

// Gathers every discipline that fits, then takes one by the game clock. The same list at the same
// millisecond gives the same pick.
RpgDisciplineInstance* AIState::PickDiscipline(uint32_t category, GameThing* pTarget)
{
    aiCombat_numDisciplines = 0;
    if (!category || !aiCombat_apDisciplines) return nullptr;
    for (RpgDisciplineInstance* d = pActor->pDisciplines; d; d = d->pNext) {
        const bool slotted = pActor->IsPlayer() && HasHotKeySlot(d);
        if (pActor->IsPlayer() && (aiMain_dwMainFlags & AIMAIN_QUICKDISC) && !slotted) continue;
        if (!CanPickDiscipline(pActor, d, category, pTarget)) continue;
        AddDisciplineCandidate(d);
        // A player's slotted discipline is entered five times in all. With one slotted and one
        // unslotted candidate, five of the six entries are the slotted one.
        if (slotted)
            for (int k = 0; k < 4; ++k) AddDisciplineCandidate(d);
    }
    // Also keeps the modulo below from dividing by zero.
    if (!aiCombat_numDisciplines) return nullptr;
    return aiCombat_apDisciplines[stdClock.gameTime % aiCombat_numDisciplines];
}

// Kind 1 looks for healing effects, any other value for blood, or mana when the item's owner is a
// human. One fitting effect qualifies the item.
GameItem* AIState::PickItem(uint32_t kind)
{
    aiCombat_numItems = 0;
    if (!aiCombat_apItems) return nullptr;
    const bool quickOnly = pActor->IsPlayer() && (aiMain_dwMainFlags & AIMAIN_QUICKITEMS);
    for (GameItem* it = pActor->pInventory; it; it = it->pNextInInventory) {
        if (it->itemFlags & ITEM_FLAG_NOAIUSE) continue;
        const bool quick = it->curGrid == ITEM_SLOT_QUICKUSE;
        if (quickOnly && !quick) continue;
        bool qualifies = false;
        for (const GameItemEffect* e = it->pItemEffects; e && !qualifies; e = e->pNext) {
            // Without the effects table, or with a name it does not know, the effect is skipped
            // and cannot qualify the item.
            const RpgEffect* fx = rpgEffects_bStartup ? rpgEffects_Find(e->name) : nullptr;
            if (!fx) continue;
            if (kind == 1) {
                qualifies = fx->type == 9 || fx->type == 10;
            } else {
                const uint32_t stat = (it->pOwner && it->pOwner->actorType == 2) ? RPG_STAT_MANA : RPG_STAT_BLOOD;
                qualifies = fx->type >= 1 && fx->type <= 3 && fx->index == stat;
            }
            if (qualifies) break;
        }
        if (!qualifies) continue;
        AddItemCandidate(it);
        // The same five to one weighting as for slotted disciplines, here for a player's quick-use
        // items.
        if (pActor->IsPlayer() && quick)
            for (int k = 0; k < 4; ++k) AddItemCandidate(it);
    }
    if (!aiCombat_numItems) return nullptr;
    return aiCombat_apItems[stdClock.gameTime % aiCombat_numItems];
}

namespace {

// Uses one charge of a healing (kind 1) or blood (kind 2) item picked for the
// state, at most once every rate ms unless forced.
bool UseItemOfKind(AIState& s, uint32_t kind, uint32_t& nextUse, uint32_t rate, int bForce)
{
    const uint32_t now = stdClock.gameTime;
    if (!bForce && nextUse > now) return false;
    GameItem* it = s.PickItem(kind);
    // When no item is found or no charge is spent, the time is not moved, so the next think may
    // try again.
    if (!it || !UseOneCharge(s.pActor, it)) return false;
    nextUse = now + rate;
    // Replaces the longer wait that the combat step set beforehand, so the actor acts again half a
    // second after using an item.
    s.nextThink = now + 500;
    return true;
}

}  // namespace

bool AIState::UseHealItem(int bForce)
{
    return UseItemOfKind(*this, 1, healTime, pClass ? pClass->itemHealRate : 2000, bForce);
}

// Has a time of its own, so drinking blood does not delay healing.
bool AIState::UseBloodItem(int bForce)
{
    return UseItemOfKind(*this, 2, bloodItemTime, pClass ? pClass->itemBloodRate : 2000, bForce);
}
