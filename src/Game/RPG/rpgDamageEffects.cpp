// What an actor shows and sounds like when it is hurt and when it dies: hit
// sounds and cries, the hurt reaction, blood, gibs, beheading, the electric,
// fire and cold visuals on its bones, the death motion, the skeleton of a
// dying Corvane and the burst into gibs.
//
// Every thing made here is made on this machine only; only beheading and the
// burst travel (the host's action codes 25 and 27).

#include <cmath>
#include <cstdio>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgActor.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simAttachment.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"
#include "math/mathVector.h"

namespace {

// Attached effects go with their carrier and take no angles of their own.
constexpr uint32_t EFFECT_ATTACH_FLAGS = SIMATTACH_NOANGLES | SIMATTACH_DESTROY;
constexpr uint32_t TAG_NECK = 18;
constexpr uint32_t TAG_HEAD = 19;
constexpr uint32_t NUM_HURT_MOTIONS = 13;  // hurt and its twelve weapon forms
constexpr uint32_t NETGAME_ACTION_BEHEAD = 25;
constexpr uint32_t NETGAME_ACTION_BURST = 27;
constexpr int32_t HEAD_MOTION_HURT = 7;
constexpr int32_t HEAD_MOTION_DEATH = 3;
constexpr uint32_t WEAPON_MODE_BEHEADS = 0x40;

// A fresh draw from 0 to 1.
float Uniform() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

bool NoBlood() { return (gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD) != 0; }

const char* const kDamageFoley[DAMAGE_NUMTYPES] = {
    "damage",     "damage_lethal", "damage_aggravated", "damage_electric", "damage_fire",
    "damage_sun", "damage_holy",   "damage_cold",       "damage_poison",   "damage_disease"};
const char* const kDamageVox[DAMAGE_NUMTYPES] = {
    "vox_damage",      "vox_damage_lethal", "vox_damage_aggravated", "vox_damage_electric", "vox_damage_fire",
    "vox_damage_sun",  "vox_damage_holy",   "vox_damage_cold",       "vox_damage_poison",   "vox_damage_disease"};

void PlayFoleyByName(GameThing* t, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    if (mode >= 0) t->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

uint32_t NumBones(const GameThing* t)
{
    const RenderModelInstance* m = t->pRenderModel;
    return m && m->pModel && m->pBoneStates ? m->pModel->numBones : 0;
}

// The bone's placement in the world: the thing's matrix times the bone's
// animated one.
Matrix34 BoneMatrix(GameThing* t, uint32_t bone)
{
    if (bone >= NumBones(t)) return t->matrix;
    t->pRenderModel->ApplyMixer();
    Matrix34 m;
    mathMatrix_Multiply(&m, t->matrix, t->pRenderModel->pBoneStates[bone].animated);
    return m;
}

// The bone a motion-set tag names, or -1 when the set lacks it or names a
// bone the model does not have.
int32_t TagBone(const GameThing* t, uint32_t tag)
{
    if (!t->pMotionSet) return -1;
    const int32_t b = t->pMotionSet->GetTagBone(tag);
    return b >= 0 && static_cast<uint32_t>(b) < NumBones(t) ? b : -1;
}

// The sector that holds a point, searched from the thing's own; null when
// none does.
GameSector* SectorOf(GameThing* t, const Vector3& p)
{
    if (!t->pSector) return nullptr;
    if (t->pSector->ContainsPoint(p)) return t->pSector;
    return t->pWorld ? t->pWorld->FindSectorOfPoint(p) : nullptr;
}

// A loaded template of a formatted name, or null.
GameTemplate* FindTemplate(const char* pName) { return pName ? gameutilTemplate_Find(pName) : nullptr; }

// Flung as a gib is: a random direction, always leaving upward.
void Fling(GameThing* t)
{
    if (t->moveType != THING_MOVE_PHYSICS) return;
    Vector3 d;
    mathVector_RandomUnit3(&d);
    t->move.physics.velocity.x += 20.0f * d.x;
    t->move.physics.velocity.y += 20.0f * d.y;
    t->move.physics.velocity.z += 20.0f * std::fabs(d.z);
}

// One effect thing spawned at the actor and attached at a bone, with a
// removal time when one is given (0 keeps the template's own).
GameThing* SpawnAttached(GameActor* a, GameTemplate* t, int32_t bone, uint32_t removeAt)
{
    if (!t) return nullptr;
    GameThing* fx = gameThing_Spawn(a, t, 0);
    if (!fx) return nullptr;
    if (removeAt) fx->expireTime = removeAt;
    a->Attach(fx, bone, Vector3{0.0f, 0.0f, 0.0f}, Angles3{0.0f, 0.0f, 0.0f}, EFFECT_ATTACH_FLAGS);
    return fx;
}

// The per-bone visuals of a damage type: electric, fire (and sun) and cold
// on bones 1 and up, each bone with its own draw below the chance; cold at
// death takes bone 0 as well. False for the types that bleed instead.
bool BoneVisuals(GameActor* a, uint32_t type, float chance, uint32_t removeAt, bool death)
{
    const uint32_t n = NumBones(a);
    switch (type) {
        case DAMAGE_ELECTRIC: {
            GameTemplate* dmg = FindTemplate("syssfx_electricdamage");
            GameTemplate* sparks = FindTemplate("syssfx_electricsparks");
            if (!dmg || !sparks || !n) return true;
            for (uint32_t b = 1; b < n; ++b) {
                if (!(Uniform() < chance)) continue;
                SpawnAttached(a, dmg, static_cast<int32_t>(b), death ? removeAt : 0);
                SpawnAttached(a, sparks, static_cast<int32_t>(b), death ? removeAt : 0);
            }
            return true;
        }
        case DAMAGE_FIRE:
        case DAMAGE_SUN: {
            if (!n) return true;
            GameTemplate* fire = FindTemplate("syssfx_firedamage");
            for (uint32_t b = 1; b < n; ++b)
                if (Uniform() < chance) SpawnAttached(a, fire, static_cast<int32_t>(b), removeAt);
            SpawnAttached(a, FindTemplate("syssfx_firedynalight"), 0, removeAt);
            return true;
        }
        case DAMAGE_COLD: {
            GameTemplate* cold = FindTemplate("syssfx_colddamage");
            for (uint32_t b = death ? 0 : 1; b < n; ++b)
                if (Uniform() < chance) SpawnAttached(a, cold, static_cast<int32_t>(b), removeAt);
            return true;
        }
        case DAMAGE_FAITH:
        case DAMAGE_POISON:
        case DAMAGE_DISEASE: return true;
        default: return false;
    }
}

// The removal time of a burning or freezing hit: 80 ms for each point.
uint32_t BurnTime(float amount)
{
    const float ms = 80.0f * amount;
    if (!(ms > 0.0f)) return stdClock.gameTime;
    return stdClock.gameTime + (ms < 4.0e9f ? static_cast<uint32_t>(ms) : 4000000000u);
}

}  // namespace

void GameActor::PlayDamageEffects(GameThing* pSource, uint32_t kind, uint32_t type, float amount)
{
    if (!pWorld || !pSector) return;
    const uint32_t now = stdClock.gameTime;
    // 1. The hit's sound and cry, and perhaps a reaction, at most once in 3.5 s.
    if ((lastReactionTime == 0 || now - lastReactionTime > 3500) && amount > 1.0f) {
        if (type < static_cast<uint32_t>(DAMAGE_NUMTYPES)) {
            PlayFoleyByName(this, kDamageFoley[type]);
            PlayFoleyByName(this, kDamageVox[type]);
        }
        float c = amount * 8.0f - stats[RPG_STAT_STAMINA];
        c = c < 5.0f ? 5.0f : (c > 95.0f ? 95.0f : c);
        if (CanBeInterrupted() && Uniform() * 100.0f <= c) {
            CancelAction(0, 0);
            StopMoving();
            PlayHurtReaction();
        }
    }
    // 2. Beheading, the host's decision.
    if (!netSession.IsClient() && (actorFlags & ACTOR_FLAG_BEHEADABLE) && pSource && pSource->IsActor() &&
        kind == DAMAGEKIND_MELEE) {
        GameActor* src = static_cast<GameActor*>(pSource);
        if (src->pWeapon && (src->pWeapon->CurMode().flags & WEAPON_MODE_BEHEADS) &&
            src->stats[RPG_STAT_STRENGTH] * 0.1f + amount > Uniform() * 100.0f)
            Behead(pSource);
    }
    // 3. A heavy hit throws a gib.
    if (!(actorFlags & ACTOR_FLAG_NOGIBS) && (kind == DAMAGEKIND_MELEE || kind == DAMAGEKIND_EXPLOSION) &&
        2.0f * amount > Uniform() * health)
        SpawnHitGib();
    // 4. The type's visuals on the model's bones, or blood (which needs no
    // model: an actor drawn without one still bleeds).
    if (!BoneVisuals(this, type, 0.25f, BurnTime(amount), false)) SpawnBlood(pSource);
}

void GameActor::PlayHurtReaction()
{
    const uint32_t now = stdClock.gameTime;
    if ((busyUntil > now || (actorFlags & ACTOR_FLAG_DEAD) || (actorState & ACTOR_STATE_DISABLED)) &&
        actionMode != ACTION_SWING && actionMode != ACTION_CAST)
        return;
    if (actorFlags & ACTOR_FLAG_STAKED) return;
    const uint32_t hurt = gameMotion_FindMotionId("hurt");
    const uint32_t weaponType = pWeapon ? pWeapon->stance : 0;
    int32_t len = -1;
    if (hurt && weaponType < NUM_HURT_MOTIONS) len = PlayMotion(hurt + weaponType, 0, 30.0f);
    if (len < 0 && hurt) len = PlayMotion(hurt, 0, 30.0f);
    if (len > 0) {
        actionMode = ACTION_REACTING;
        busyUntil = now + static_cast<uint32_t>(len);
    }
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadMotion(HEAD_MOTION_HURT, 0);
    lastReactionTime = now;
}

int GameActor::FindHitBone(GameThing* pSource, int32_t* pBone, Vector3* pOffset, Angles3* pAngles)
{
    if (pOffset) *pOffset = Vector3{0.0f, 0.0f, 0.0f};
    if (pAngles) *pAngles = Angles3{0.0f, 0.0f, 0.0f};
    if (!pSource || !pRenderModel) return 0;
    int32_t bone = -1;
    switch (pSource->type) {
        case THING_TYPE_ACTOR:
        case THING_TYPE_PLAYER:
        case THING_TYPE_EXPLOSION: bone = 0; break;
        case THING_TYPE_PROJECTILE: {
            float best = 99999.0f;
            const uint32_t n = NumBones(this);
            for (uint32_t b = 0; b < n; ++b) {
                const Vector3 p = BoneMatrix(this, b).pos;
                const float dx = p.x - pSource->matrix.pos.x;
                const float dy = p.y - pSource->matrix.pos.y;
                const float dz = p.z - pSource->matrix.pos.z;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (d < best) {
                    best = d;
                    bone = static_cast<int32_t>(b);
                }
            }
            break;
        }
        default: break;
    }
    if (bone < 0) return 0;
    if (pBone) *pBone = bone;
    return 1;
}

int GameActor::SpawnBlood(GameThing* pSource)
{
    if (!pWorld || NoBlood() || (actorFlags & ACTOR_FLAG_NOBLEED)) return 0;
    GameTemplate* t = FindTemplate("blood0");
    if (!t) return 0;
    GameThing* spray = gameThing_Spawn(this, t, 0);
    if (!spray) return 0;
    spray->expireTime = stdClock.gameTime + 300;
    if (pSource) {
        spray->LookAtPos(pSource->matrix.pos, 0);
        int32_t bone = -1;
        Vector3 offset;
        Angles3 angles;
        if (FindHitBone(pSource, &bone, &offset, &angles))
            Attach(spray, bone, offset, angles, EFFECT_ATTACH_FLAGS);
    }
    return 1;
}

int GameActor::SpawnGib(const char* pGibName, int32_t tag)
{
    if (!STD_ASSERT(pGibName)) return 0;
    if (NoBlood()) return 0;
    GameTemplate* t = FindTemplate(pGibName);
    if (!t || !pSector) return 0;
    Matrix34 m = matrix;
    const uint32_t n = NumBones(this);
    if (n) {
        int32_t bone = tag >= 0 ? TagBone(this, static_cast<uint32_t>(tag)) : -1;
        if (bone < 0) {
            // A random bone; a model without bones has none to give.
            const float pick = Uniform() * static_cast<float>(n);
            bone = pick >= static_cast<float>(n) ? static_cast<int32_t>(n) - 1 : static_cast<int32_t>(pick);
        }
        m = BoneMatrix(this, static_cast<uint32_t>(bone));
    }
    GameSector* s = SectorOf(this, m.pos);
    if (!s) return 0;
    GameThing* gib = gameThing_CreateAt(t, pWorld, s, m);
    if (!gib) return 0;
    if (gib->type == THING_TYPE_PROJECTILE) static_cast<GameProjectile*>(gib)->ownerGUID = guid;
    Fling(gib);
    return 1;
}

int GameActor::SpawnHitGib()
{
    if (gibClass == 0) return 0;
    char name[GAMETEMPLATE_NAMELEN];
    std::snprintf(name, sizeof name, "gib_%d_%d", static_cast<int>(gibClass), 0);
    return SpawnGib(name, static_cast<int32_t>(TAG_HEAD));
}

int GameActor::Behead(GameThing* pSource)
{
    if (!(actorFlags & ACTOR_FLAG_BEHEADABLE) || (actorState & ACTOR_STATE_BEHEADED)) return 0;
    if (NoBlood()) {
        Kill(pSource, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 0.0f, 0);
        return 0;
    }
    if (!pWorld || !pSector) return 0;
    char name[GAMETEMPLATE_NAMELEN + 8];
    std::snprintf(name, sizeof name, "%s_head", templateName);
    GameTemplate* headTemplate = FindTemplate(name);
    if (!headTemplate) return 0;
    const int32_t headBone = TagBone(this, TAG_HEAD);
    const Matrix34 at = headBone >= 0 ? BoneMatrix(this, static_cast<uint32_t>(headBone)) : matrix;
    GameSector* s = SectorOf(this, at.pos);
    if (!s) return 0;
    GameThing* head = gameThing_CreateAt(headTemplate, pWorld, s, at);
    if (!head) return 0;
    Fling(head);
    SetArmorSkin("nohead");
    if (netSession.IsServer()) netSession.SendAction(this, NETGAME_ACTION_BEHEAD, pSource);
    const uint32_t sourceGUID = pSource ? pSource->guid : 0;
    if (Uniform() < 0.5f) {
        if (pAIState && pSource && pSource->IsActor()) {
            pAIState->EnterAfraid(pSource, 1);
            pAIState->flags |= AISTATE_LOCKED;
        }
        if (rpgEffects_bStartup) AddEffectByValue("ef_beheaded", 100000, 0.2f * maxHealth, sourceGUID, 0, 0, 0.0f);
    } else if (rpgEffects_bStartup) {
        AddEffectByValue("ef_beheaded", 100000, 10.0f * maxHealth, sourceGUID, 0, 0, 0.0f);
    }
    actorState |= ACTOR_STATE_BEHEADED;
    if (!(actorFlags & ACTOR_FLAG_NOBLEED)) {
        GameTemplate* blood = FindTemplate("blood0");
        const int32_t neck = TagBone(this, TAG_NECK);
        const Matrix34 m = neck >= 0 ? BoneMatrix(this, static_cast<uint32_t>(neck)) : matrix;
        GameSector* bs = blood ? SectorOf(this, m.pos) : nullptr;
        if (GameThing* spurt = bs ? gameThing_CreateAt(blood, pWorld, bs, m) : nullptr)
            Attach(spurt, neck, Vector3{0.0f, 0.0f, 0.0f}, Angles3{0.0f, 0.0f, 0.0f}, EFFECT_ATTACH_FLAGS);
    }
    return 1;
}

int GameActor::BurstIntoGibs()
{
    if (netSession.IsServer()) netSession.SendAction(this, NETGAME_ACTION_BURST);
    if (!NoBlood()) {
        char name[GAMETEMPLATE_NAMELEN];
        for (int n = 0; n < 8; ++n) {
            std::snprintf(name, sizeof name, "gib_%d_%d", static_cast<int>(gibClass), n);
            SpawnGib(name, 0);
            SpawnGib(name, 0);
        }
    }
    Destroy(0);
    return 1;
}

int GameActor::SpawnSkeleton(uint32_t motionId)
{
    if (NoBlood() || (actorFlags & ACTOR_FLAG_NOSKELETON)) return 0;
    char name[GAMETEMPLATE_NAMELEN];
    std::snprintf(name, sizeof name, "skeleton_%u", skeletonId);
    GameTemplate* t = FindTemplate(name);
    if (!t) return 0;
    GameThing* skeleton = gameThing_Spawn(this, t, 0);
    if (!skeleton) return 0;
    if (skeleton->pMotionSet) skeleton->PlayMotion(motionId, 0, 30.0f);
    const uint32_t now = stdClock.gameTime;
    skeleton->expireTime = now + 5000;
    renderFlags &= ~0xCu;
    fadeTime = 0;
    if (pRenderModel) pRenderModel->SetAlpha(0.0f, 1000);
    PlayFoleyByName(this, "death_sun");
    if (GameTemplate* smoke = FindTemplate("corvDeathSmoke")) {
        const uint32_t n = NumBones(this);
        for (uint32_t b = 1; b < n; ++b)
            if (Uniform() < 0.33f) SpawnAttached(this, smoke, static_cast<int32_t>(b), now + 1000);
    }
    return 1;
}

void GameActor::PlayDeathEffects(GameThing* pKiller, uint32_t kind, uint32_t type, float amount)
{
    // 1. The weapon part goes first, whatever else is missing.
    if (pRenderModel && pRenderModel->apSubModels[1]) pRenderModel->apSubModels[1]->flags |= RENDERINSTANCE_HIDDEN;
    if (!pWorld || !pSector) return;
    if (!(actorFlags & ACTOR_FLAG_NOGIBS) && (kind == DAMAGEKIND_MELEE || kind == DAMAGEKIND_EXPLOSION)) {
        if (amount > 5.0f) SpawnHitGib();
        if (amount > 19.0f) SpawnHitGib();
    }
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadMotion(HEAD_MOTION_DEATH, 0);
    if (actionMode == ACTION_THROWN) return;
    if (actionMode == ACTION_THROWING) {
        if (pRenderModel && pRenderModel->pMixer) pRenderModel->pMixer->StopAction();
        GameThing* thrown = GetActionTarget();
        if (thrown && thrown->IsActor()) {
            GameActor* victim = static_cast<GameActor*>(thrown);
            if (victim->pRenderModel && victim->pRenderModel->pMixer) victim->pRenderModel->pMixer->StopAction();
            victim->CancelAction(0, 1);
            victim->Unrestrain();
        }
    }
    // The death motion: staked, drained, quick for a heavy blow, the sun's
    // and faith's own, or the slow one; a set without it plays the slow one.
    const char* word = "deathslow";
    if (actorFlags & ACTOR_FLAG_STAKED) word = "deathstaked";
    else if (actionMode == ACTION_FEDUPON || actionMode == ACTION_FEDUPONALLY) word = "deathdrained";
    else if (amount > 19.0f) word = "deathquick";
    else if (type == DAMAGE_SUN || type == DAMAGE_FAITH) word = "deahtsun";
    uint32_t motion = gameMotion_FindMotionId(word);
    if (pMotionSet) {
        if (pMotionSet->FindMotion(motion, 0) < 0) motion = gameMotion_FindMotionId("deathslow");
        PlayMotion(motion, 0, 30.0f);
    }
    if (actorType == 0 && !IsPlayer() && pRenderModel && SpawnSkeleton(motion)) return;
    if ((actorFlags & ACTOR_FLAG_GIBSALWAYS) || ((actorFlags & ACTOR_FLAG_GIBSHEAVY) && amount > 80.0f)) {
        BurstIntoGibs();
        return;
    }
    if (!BoneVisuals(this, type, 0.33f, stdClock.gameTime + 8000, true)) SpawnBlood(pKiller);
}
