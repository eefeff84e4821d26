// Harm to actors: damage and soak, wounds, death and revival, frenzy and
// humanity, auras and the stat names.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgActor.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

namespace {

// True while a frenzy adds its effects.
bool g_bFrenzyStarting = false;

// The largest health change one blow or heal can make: keeps health finite
// however large the amount a script or the network hands in.
constexpr float MAX_AMOUNT = 1.0e7f;

float Uniform() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

float ClampAmount(float amount)
{
    if (!std::isfinite(amount)) return amount > 0.0f ? MAX_AMOUNT : 0.0f;
    return std::fmin(amount, MAX_AMOUNT);
}

int WoundLevelOf(float health, float maxHealth)
{
    const float f = maxHealth > 0.0f ? health / maxHealth : 0.0f;
    if (f > 0.69f) return 0;
    if (f > 0.39f) return 1;
    if (f > 0.19f) return 2;
    // Between the second band and the last one a fraction above an eighth
    // takes the third level, so that the levels keep descending.
    if (f > 0.125f) return 3;
    if (f > 0.0f) return 4;
    return 5;
}

void PlayFoleyByName(GameActor* a, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    if (mode >= 0) a->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

const char* const kDeathVox[DAMAGE_NUMTYPES] = {
    "vox_death",      "vox_death_lethal", "vox_death_aggravated", "vox_death_electric", "vox_death_fire",
    "vox_death_sun",  "vox_death_holy",   "vox_death_cold",       "vox_death_poison",   "vox_death_disease"};
const char* const kDeathBody[DAMAGE_NUMTYPES] = {"death",     "death_lethal", "death_aggravated", "death_electric",
                                                 "death_fire", "death_sun",    "death_holy",       "death_cold",
                                                 "death_poison", "death_disease"};

// Prints the text of the key, its "%P" the actor's name, to the status output.
void PrintAboutSelf(GameActor* a, const char* pKey)
{
    if (!cuiStatusBar_HasOutput()) return;
    char args[128] = "";
    gameString_AppendArgument(args, sizeof args, 'P', a->GetName());
    cuiStatusBar_Print("%s", gameString_Format(pKey, args));
}

bool IsFrenzied(const GameActor* a)
{
    if (a->AIIsFrenzied()) return true;
    return rpgEffects_bStartup && a->FindEffectByName("ef_frenzy") != nullptr;
}

// Puts a thing down next to the corpse; one that finds no place is freed.
void PlaceByCorpse(GameThing* pThing, GameActor* pCorpse)
{
    if (!pThing) return;
    if (!pCorpse->pWorld || !pCorpse->pSector || !gameThing_PlaceNear(pThing, pCorpse)) pThing->Delete();
}

// What falls from a corpse: the death-drop thing or a treasure of its class,
// and on a network host a non-player's whole inventory.
void DropDeathLoot(GameActor* a)
{
    GameThing* drop = nullptr;
    if (a->pDropTemplate) drop = gameThing_CreateFromTemplate(a->pDropTemplate);
    else if (a->treasureClass && rpgTreasure_IsLoaded()) drop = rpgTreasure_CreateTreasure(a->treasureClass, 0, 0, 0);
    PlaceByCorpse(drop, a);
    if (!netSession.IsServer() || a->IsPlayer()) return;
    while (GameItem* item = a->pInventory) {
        if (!item->RemoveFromInventory(0, 1)) break;
        PlaceByCorpse(item, a);
    }
}

// Pedestrians and guards are not taken away as corpses: a revival puts
// them back where the level placed them.
bool StaysAfterDeath(const GameActor* a)
{
    return !a->IsPlayer() && a->pAIState &&
           (a->pAIState->defaultMode == AIMODE_PEDWANDER ||
            (a->pAIClass && a->pAIClass->searchStyle == AISEARCH_GUARD));
}

}  // namespace

int GameActor::GetWoundLevel() const
{
    if (IsFrenzied(this)) return 0;
    return WoundLevelOf(health, maxHealth);
}

float GameActor::RollSoak(GameThing* pSource, uint32_t, uint32_t type, float amount)
{
    if (!STD_ASSERT(type < static_cast<uint32_t>(DAMAGE_NUMTYPES))) return 0.0f;
    const bool effects = rpgEffects_bStartup != 0;
    const float armour = effects ? ComputeEffectsValue(16, 0) : 0.0f;
    float primary = 0.0f;
    float secondary = 0.0f;
    switch (type) {
        case DAMAGE_NORMAL: primary = soaks[0] + stats[RPG_STAT_STAMINA]; secondary = armour; break;
        case DAMAGE_LETHAL:
            primary = soaks[1] + (actorType == 2 ? 0.0f : stats[RPG_STAT_STAMINA]);
            secondary = armour;
            break;
        case DAMAGE_AGGRAVATED: primary = soaks[2]; secondary = armour; break;
        case DAMAGE_POISON:
        case DAMAGE_DISEASE: primary = soaks[type]; break;
        default: primary = soaks[type] * 0.5f; secondary = armour * 0.5f; break;
    }
    if (effects) primary += ComputeEffectsValue(14, 0);
    if (primary == 0.0f && secondary == 0.0f) return 0.0f;
    const float u1 = Uniform();
    const float u2 = Uniform();
    float soak = u1 * primary + u2 * secondary;
    if (soak != 0.0f) soak = codexMessage_SendSoaked(this, pSource, amount, static_cast<int32_t>(type), soak);
    return std::isfinite(soak) ? soak : 0.0f;
}

float GameActor::Damage(GameThing* pSource, uint32_t kind, uint32_t type, float amount, int bNoSoak, int bFromHost)
{
    if (!STD_ASSERT(IsActor())) return 0.0f;
    // Scripts and the network hand the type in: one outside the table is refused.
    if (type >= static_cast<uint32_t>(DAMAGE_NUMTYPES) || std::isnan(amount)) return 0.0f;
    amount = ClampAmount(amount);
    const bool client = netSession.IsClient();
    if (client && !bFromHost) return 0.0f;
    if (!(health >= 1.0f)) return 0.0f;
    if (!client) {
        if (actorFlags & ACTOR_FLAG_INVULNERABLE) return 0.0f;
        if ((actorFlags & ACTOR_FLAG_NOPHYSICALDAMAGE) && type <= DAMAGE_AGGRAVATED) return 0.0f;
        if (actorType >= 1 && actorType <= 3 && (type == DAMAGE_SUN || type == DAMAGE_FAITH)) return 0.0f;
        if (bFromHost) return amount;
        amount = ClampAmount(codexMessage_SendDamaged(this, pSource, amount, static_cast<int32_t>(type)));
        if (!(amount > 0.0f)) return 0.0f;
        if (!bNoSoak) {
            amount -= RollSoak(pSource, kind, type, amount);
            if (!(amount > 0.0f)) {
                if (kind == DAMAGEKIND_MELEE && pShield && busyUntil <= stdClock.gameTime &&
                    !(actorFlags & ACTOR_FLAG_DEAD) && !(actorState & ACTOR_STATE_DISABLED)) {
                    const uint32_t shield = gameMotion_FindMotionId("shield");
                    if (shield) PlayMotion(shield, 0, 30.0f);
                }
                return 0.0f;
            }
        }
        // A projectile is its shooter's: a player's own bolt strikes another player whole.
        GameThing* shooter = pSource;
        if (shooter && shooter->type == THING_TYPE_PROJECTILE)
            shooter = gameThing_FindByGUID(static_cast<GameProjectile*>(shooter)->ownerGUID);
        if (IsPlayer() && kind == DAMAGEKIND_MISSILE && !(shooter && shooter->IsPlayer())) amount *= 0.75f;
        if (type == DAMAGE_FAITH && IsClan(2)) amount *= 1.5f;
    }
    const float before = health;
    health -= amount;
    if (!(health > -MAX_AMOUNT)) health = -MAX_AMOUNT;
    actorState |= ACTOR_STATE_VITALSCHANGED;
    if (health < 1.0f) {
        // The killing blow deals nothing more to tell: the death itself is
        // told (the scripts' killed event), and the hit that follows finds
        // its foe fallen.
        Kill(pSource, kind, type, amount, bFromHost);
        return 0.0f;
    }
    if (netSession.IsServer()) {
        flags |= THING_FLAG_SENDSTATUS;
        netSession.SendDamage(pSource, this, amount, type, kind);
    }
    if (actorType == 0 || actorType == 1) {
        float g = (stats[RPG_STAT_FRENZYRATING] * 0.015f + 0.5f) * (2.0f - stats[RPG_STAT_BLOOD] * 0.015f) * amount;
        if (type == DAMAGE_FIRE) g *= 1.25f;
        if (stats[RPG_STAT_WITS] > 20.0f) g *= 1.0f - 0.008f * stats[RPG_STAT_WITS];
        if (rpgEffects_bStartup) AddEffectByValue("ef_increasefrenzy", 1, g, 0, 0, 0, 0.0f);
    }
    UpdateWoundLevel(before);
    PlayDamageEffects(pSource, kind, type, amount);
    if (pAIState) pAIState->OnDamaged(pSource, type, amount);
    // The rollover under the mouse tells the new health.
    if (this == cui_GetRolloverThing()) cui_RefreshRollover();
    return amount;
}

void GameActor::Heal(float amount)
{
    if (!(health >= 1.0f) || std::isnan(amount)) return;
    amount = ClampAmount(amount);
    const int before = WoundLevelOf(health, maxHealth);
    health = std::fmin(health + amount, maxHealth);
    actorState |= ACTOR_STATE_VITALSCHANGED;
    if ((actorType == 0 || actorType == 1) && rpgEffects_bStartup)
        AddEffectByValue("ef_increasefrenzy", 1, -amount, 0, 0, 0, 0.0f);
    if (GetWoundLevel() != before) SetWoundLevel(GetWoundLevel(), 0);
}

void GameActor::UpdateWoundLevel(float earlierHealth)
{
    const int now = GetWoundLevel();
    if (now != WoundLevelOf(earlierHealth, maxHealth) || health < earlierHealth) SetWoundLevel(now, 0);
}

void GameActor::SetWoundLevel(int level, int bRemoveOnly)
{
    if (!rpgEffects_bStartup) return;
    if (netSession.IsServer() || netSession.IsClient()) {
        if (!IsPlayer()) return;
    }
    RemoveEffectByName("ef_dmg_dexterity", 0);
    RemoveEffectByName("ef_dmg_strength", 0);
    RemoveEffectByName("ef_dmg_movespeed", 0);
    if (bRemoveOnly || level < 1 || level > 4) return;
    static const int kDex[5] = {0, 1, 2, 3, 3};
    static const int kMove[5] = {0, 0, 2, 3, 4};
    static const uint32_t kMoveTime[5] = {0, 0, 8000, 20000, 50000};
    AddEffectByLevel("ef_dmg_dexterity", 0, kDex[level], 0, 0, 0, 0.0f);
    if (level >= 2) {
        AddEffectByLevel("ef_dmg_strength", 0, kDex[level], 0, 0, 0, 0.0f);
        AddEffectByLevel("ef_dmg_movespeed", kMoveTime[level], kMove[level], 0, 0, 0, 0.0f);
    }
}

int GameActor::Kill(GameThing* pKiller, uint32_t kind, uint32_t type, float amount, int bFromHost)
{
    if (!STD_ASSERT(IsActor())) return 0;
    if (netSession.IsClient() && !bFromHost) return 0;
    if (actorFlags & ACTOR_FLAG_INVULNERABLE) return 0;
    if (actorFlags & ACTOR_FLAG_DEAD) return 0;  // dies once
    if (type >= static_cast<uint32_t>(DAMAGE_NUMTYPES)) type = DAMAGE_NORMAL;
    actorFlags |= ACTOR_FLAG_DEAD;
    flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
    health = 0.0f;
    codexMessage_SendKilled(this, pKiller);
    if (!(actorFlags & ACTOR_FLAG_DEAD)) return 0;  // a script revived it
    ClearEffects(1);
    PlayFoleyByName(this, kDeathVox[type]);
    PlayFoleyByName(this, kDeathBody[type]);
    if (moveType == THING_MOVE_WALK && IsMoving()) StopWalk();
    PlayDeathEffects(pKiller, kind, type, amount);
    CancelAction(0, 1);
    const bool client = netSession.IsClient();
    if (!client) DropDeathLoot(this);
    // The killer through a projectile or an explosion is its owner.
    GameThing* killer = pKiller;
    if (killer && killer->type == THING_TYPE_PROJECTILE)
        killer = gameThing_FindByGUID(static_cast<GameProjectile*>(killer)->ownerGUID);
    else if (killer && killer->type == THING_TYPE_EXPLOSION)
        killer = gameThing_FindByGUID(static_cast<GameExplosion*>(killer)->ownerGUID);
    if (killer && !killer->IsActor()) killer = nullptr;
    if (killer && killer->IsPlayer())
        rpgParty_AwardPartyExperience(static_cast<GamePlayer*>(killer), static_cast<int32_t>(xpValue & 0x7FFFFFFF));
    if (pAIState) pAIState->OnKilled(pKiller, type, amount);
    const uint32_t now = stdClock.gameTime;
    if (IsPlayer()) {
        if (cuiStatusBar_HasOutput()) {
            char args[128] = "";
            gameString_AppendArgument(args, sizeof args, 'P', GetName());
            cuiStatusBar_PrintColor(0xFFFF0000u, "%s",
                                   gameString_Format(actorType == 0 ? "RPG_DIEDV" : "RPG_DIED", args));
        }
        cuiSound_Play(CUISOUND_DEATH);
        if (!netSession.IsServer() && !client) fadeTime = now + 5000;
        if (rpgParty.pCurrent == this) {
            rpgBuySell_EndActive();
            rpgParty.NextPlayer(1);
        }
    } else {
        fadeTime = now + 30000;
        if (!client && !StaysAfterDeath(this)) expireTime = now + 35000;
    }
    RemoveSourcedEffects(pWorld);
    if (killer && (actorFlags & ACTOR_FLAG_INNOCENT) && killer != this)
        static_cast<GameActor*>(killer)->LoseHumanity(5.0f);
    if (netSession.IsServer()) netSession.SendActorHealth(this, pKiller, kind, type, amount);
    return 1;
}

int GameActor::Revive(float healthFraction, float bloodFraction, int bFromHost, int bSound)
{
    if (netSession.IsClient() && !bFromHost) return 0;
    if (!std::isfinite(healthFraction)) healthFraction = 0.0f;
    if (!std::isfinite(bloodFraction)) bloodFraction = 0.0f;
    // The clients revive before they hear of the effects the revival ends
    // and gives: their own revival clears effects too, and would end the
    // host's new ones.
    if (netSession.IsServer()) netSession.SendRevive(this, healthFraction, bloodFraction, 0);
    if (actorFlags & ACTOR_FLAG_DEAD) {
        if (StaysAfterDeath(this) && pWorld) {
            if (GameSector* s = pWorld->FindSectorOfPoint(startMatrix.pos)) {
                matrix = startMatrix;
                if (pSector) SetSector(s);
                else AddToSector(s);
                UpdateFloor(1);
            }
        }
        actorFlags &= ~(ACTOR_FLAG_DEAD | ACTOR_FLAG_STAKED);
        // Alive again, the corpse is no longer taken away.
        fadeTime = 0;
        expireTime = 0;
        if (pShapeShift) EndShapeShift();
    }
    actorState &= ~ACTOR_STATE_FORCEDFRENZY;
    if (IsFrenzied(this)) Unfrenzy();
    // What the actor wears it still wears: its equipment's effects stay, as
    // they stayed through the death.
    ClearEffects(1);
    if (rpgEffects_bStartup) {
        if (actorType == 0 || actorType == 1) {
            AddEffectByLevel("ef_decreasefrenzy", 0, 0, 0, 0, 0, 0.0f);
        } else if (actorType == 2) {
            AddEffectByLevel("ef_increasemanaot", 0, 0, 0, 0, 0, 0.0f);
            AddEffectByLevel("ef_increasebloodot", 0, 0, 0, 0, 0, 0.0f);
        }
    }
    baseStats[RPG_STAT_FRENZY] = stats[RPG_STAT_FRENZY] = 0.0f;
    health = healthFraction * maxHealth;
    baseStats[RPG_STAT_BLOOD] = stats[RPG_STAT_BLOOD] = bloodFraction * stats[RPG_STAT_BLOODPOOL];
    baseStats[RPG_STAT_MANA] = stats[RPG_STAT_MANA] = bloodFraction * stats[RPG_STAT_MANAPOOL];
    if (stats[RPG_STAT_HUMANITY] < 20.0f) baseStats[RPG_STAT_HUMANITY] = stats[RPG_STAT_HUMANITY] = 20.0f;
    actorState &= ~ACTOR_STATE_WOUNDED;
    actorState |= ACTOR_STATE_VITALSCHANGED;
    // The health bars and the storyteller's list of characters show the
    // revived health at once, not the 0 of the death.
    cuiChar_RefreshHealth(this);
    // Death's motion holds the fallen pose: the revived actor gets up from
    // it at once, and a player's face leaves its torpor.
    if (pRenderModel) {
        pRenderModel->SetAlpha(1.0f, 0);
        if (pRenderModel->pMixer) pRenderModel->pMixer->StopAction();
    }
    PlayStanceMotion(1);
    // The weapon part death hid is shown again.
    if (pRenderModel && pRenderModel->apSubModels[1]) pRenderModel->apSubModels[1]->flags &= ~RENDERINSTANCE_HIDDEN;
    // Whatever episode death broke off ends; a pet stays its master's.
    if (pAIState && !(pAIState->flags & AISTATE_PET)) pAIState->RestoreDefaultMode();
    if (bSound && CanAct()) PlayFoleyByName(this, "death_awaken");
    if (IsPlayer()) static_cast<GamePlayer*>(this)->StopHeadMotion();
    return 1;
}

void GameActor::CheckFrenzy(float earlier)
{
    if (netSession.IsClient()) return;
    const float now = stats[RPG_STAT_FRENZY];
    if (IsFrenzied(this)) {
        if (now <= 25.0f) Unfrenzy();
    } else if (now >= 100.0f) {
        Frenzy(0);
    }
    if (now >= 80.0f && earlier < 80.0f && CanAct()) PlayFoleyByName(this, "vox_nearfrenzy");
}

void GameActor::Frenzy(int bForced)
{
    // A corpse has no beast left to take over: the effects its death clears
    // may raise its frenzy stat, and frenzying would give it new ones.
    if ((actorFlags & (ACTOR_FLAG_STAKED | ACTOR_FLAG_DEAD)) || (actorType != 0 && actorType != 1)) return;
    if (bForced) actorState |= ACTOR_STATE_FORCEDFRENZY;
    const bool already = IsFrenzied(this);
    if (already) {
        if (bForced) RemoveEffectByName("ef_decreasefrenzyfast", 0);
        return;
    }
    // The effects a frenzy adds may raise the frenzy stat past 100 again
    // before anything marks the actor frenzied (an effect table without
    // ef_frenzy whose fast decrease raises the stat): no second frenzy
    // starts inside the first, which would start one inside another without end.
    if (g_bFrenzyStarting) return;
    PlayFoleyByName(this, "vox_frenzy");
    SetWoundLevel(GetWoundLevel(), 1);
    if (rpgEffects_bStartup) {
        g_bFrenzyStarting = true;
        AddEffectByValue("ef_frenzy", 0, 0.0f, 0, 0, 0, 0.0f);
        AddEffectByLevel("ef_frz_strength", 0, 0, 0, 0, 0, 0.0f);
        AddEffectByLevel("ef_frz_dexterity", 0, 0, 0, 0, 0, 0.0f);
        RemoveEffectByName("ef_decreasefrenzy", 0);
        if (!bForced) AddEffectByLevel("ef_decreasefrenzyfast", 0, 1, 0, 0, 0, 0.0f);
        g_bFrenzyStarting = false;
    }
    // The one at this machine sees red as the beast takes over.
    if (this == GetCurrentControl() && simCamera_pWorldCamera)
        simCamera_pWorldCamera->AddFlash(0.0f, 255.0f, 800, 0xFF0000u, 1);
    // Some blood pays for each frenzy with a little of its looks. The host
    // draws it, as its stats are the host's; the draw is a rule's chance,
    // not one of the generator treasure and shops keep in step.
    if (!netSession.IsClient() && pClan && (pClan->flags3 & CLAN_FLAG3_FRENZYCOSTSAPPEARANCE) && Uniform() < 0.1f) {
        SetBaseStat(RPG_STAT_APPEARANCE, baseStats[RPG_STAT_APPEARANCE] - 1.0f, 0);
        ApplyEffectType(3, RPG_STAT_APPEARANCE);
    }
    CancelAction(0, 1);
    if (busyUntil <= stdClock.gameTime && !(actorFlags & ACTOR_FLAG_DEAD) && !(actorState & ACTOR_STATE_DISABLED)) {
        const int32_t len = PlayMotion(gameMotion_FindMotionId("frenzy"), 0, 30.0f);
        if (len > 0) busyUntil = stdClock.gameTime + static_cast<uint32_t>(len);
    }
    if (pAIState) pAIState->EnterFrenzy();
    PrintAboutSelf(this, "RPG_FRENZY");
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadMotion(6, 0);
    if (netSession.IsServer()) netSession.SendAction(this, 23);
}

void GameActor::Unfrenzy()
{
    if (!IsFrenzied(this) || (actorState & ACTOR_STATE_FORCEDFRENZY)) return;
    PlayFoleyByName(this, "vox_unfrenzy");
    if (rpgEffects_bStartup) {
        RemoveEffectByName("ef_frenzy", 0);
        RemoveEffectByName("ef_frz_strength", 0);
        RemoveEffectByName("ef_frz_dexterity", 0);
        RemoveEffectByName("ef_decreasefrenzyfast", 0);
        AddEffectByLevel("ef_decreasefrenzy", 0, 0, 0, 0, 0, 0.0f);
    }
    if (pAIState) pAIState->LeaveFrenzy();
    PrintAboutSelf(this, "RPG_UNFRENZY");
    if (IsPlayer()) static_cast<GamePlayer*>(this)->StopHeadMotion();
    SetWoundLevel(GetWoundLevel(), 0);
    if (netSession.IsServer()) netSession.SendAction(this, 24);
}

void GameActor::LoseHumanity(float amount)
{
    if (netSession.IsClient() || !std::isfinite(amount)) return;
    if (!(actorFlags & ACTOR_FLAG_HUMANITYENDSGAME) || actorType != 0) return;
    // A network game keeps humanity only when it was made to.
    if (netSession.IsServer() && !(netSession.gameFlags & NETGAME_FLAG_TRACKHUMANITY)) return;
    SetBaseStat(RPG_STAT_HUMANITY, baseStats[RPG_STAT_HUMANITY] - amount, 0);
    RecomputeStats();
    if (this == GetCurrentControl() && cuiStatusBar_HasOutput()) {
        char args[128] = "";
        gameString_AppendArgument(args, sizeof args, 'P', GetName());
        cuiStatusBar_Print("%s", gameString_Format("RPG_HUMANITYLOST", args));
    }
    if (CanAct()) PlayFoleyByName(this, stats[RPG_STAT_HUMANITY] < 20.0f ? "vox_lowhumanity" : "vox_losthumanity");
    // A client's character: its player learns the new figure and why.
    if (netSession.IsServer() && IsPlayer() && netSession.FindClientSlotByGuid(GetGUID()) > 0) {
        netSession.SendPlayerStats(static_cast<GamePlayer*>(this));
        netSession.SendPrintKLS("RPG_HUMANITYLOSTALT", GetGUID(), 0xFFFFFFFF, 0);
    }
}

int GameActor::DropCash(uint32_t amount)
{
    const uint32_t have = GetCash();
    if (have < amount) return 0;
    if (netSession.IsClient()) {
        netSession.RequestDropCash(this, amount);
        SetCash(have - amount);
        return 1;
    }
    if (!pWorld || !pSector || !gameThing_DropGoldBag(this, amount)) return 0;
    SetCash(have - amount);
    return 1;
}

// ---------------------------------------------------------------------------
// Auras and stat names.

namespace {

const char* const kAuraKeys[] = {
    "ACTOR_AURA_NONE",        "ACTOR_AURA_AFRAID",       "ACTOR_AURA_AGGRESSIVE",  "ACTOR_AURA_ANGRY",
    "ACTOR_AURA_BITTER",      "ACTOR_AURA_CALM",         "ACTOR_AURA_COMPASSIONATE", "ACTOR_AURA_CONFUSED",
    "ACTOR_AURA_CONSERVATIVE", "ACTOR_AURA_DAYDREAMING", "ACTOR_AURA_DEPRESSED",   "ACTOR_AURA_DESIROUS",
    "ACTOR_AURA_DIABLERIST",  "ACTOR_AURA_DISTRUSTFUL",  "ACTOR_AURA_ENVIOUS",     "ACTOR_AURA_EXCITED",
    "ACTOR_AURA_FRENZIED",    "ACTOR_AURA_GENEROUS",     "ACTOR_AURA_HAPPY",       "ACTOR_AURA_HATEFUL",
    "ACTOR_AURA_IDEALISTIC",  "ACTOR_AURA_INNOCENT",     "ACTOR_AURA_LOVESTRUCK",  "ACTOR_AURA_LUSTFUL",
    "ACTOR_AURA_OBSESSED",    "ACTOR_AURA_PSYCHOTIC",    "ACTOR_AURA_SAD",         "ACTOR_AURA_SPIRITUAL",
    "ACTOR_AURA_SUSPICIOUS",  "ACTOR_AURA_FAERIE",       "ACTOR_AURA_GHOST",       "ACTOR_AURA_MAGICUSE",
    "ACTOR_AURA_CORVANE",     "ACTOR_AURA_WEREBEAST",    "ACTOR_AURA_USERDEFINED"};
constexpr uint8_t AURA_USERDEFINED = 34;

const char* const kStatKeys[ACTOR_NUMSTATS] = {
    "RPG_STAT_STRENGTH",  "RPG_STAT_DEXTERITY", "RPG_STAT_STAMINA",      "RPG_STAT_PERCEPTION", "RPG_STAT_INTELLIGENCE",
    "RPG_STAT_WITS",      "RPG_STAT_BLOOD",     "RPG_STAT_HUMANITY",     "RPG_STAT_FRENZY",     "RPG_STAT_GENERATION",
    "RPG_STAT_FAITH",     "RPG_STAT_CHARISMA",  "RPG_STAT_MANIPULATION", "RPG_STAT_APPEARANCE", "RPG_STAT_FRENZYRATING",
    "RPG_STAT_BLOODRATING", "RPG_STAT_BLOODPOOL", "RPG_STAT_MANA",       "RPG_STAT_MANAPOOL"};

}  // namespace

void GameActor::SetPredefinedAura(uint8_t id)
{
    aura = id;
    flags |= THING_FLAG_SENDSTATUS;
}

void GameActor::SetAura(const char* pText)
{
    std::free(pAuraText);
    pAuraText = pText ? strdup(pText) : nullptr;
    aura = AURA_USERDEFINED;
}

const char* GameActor::GetAuraText() const
{
    if (aura == AURA_USERDEFINED && pAuraText) return pAuraText;
    const size_t n = sizeof kAuraKeys / sizeof kAuraKeys[0];
    return gameString_Get(aura < n ? kAuraKeys[aura] : "ACTOR_AURA_UNKNOWN");
}

const char* rpgActor_GetStatText(int index)
{
    if (index < 0 || index >= ACTOR_NUMSTATS) return nullptr;
    return gameString_Get(kStatKeys[index]);
}
