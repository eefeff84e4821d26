#include "Game/Gamelib/gameActor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameLipsync.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simAttachment.h"
#include "Game/Sim/simParticle.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "math/mathMisc.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

namespace {

constexpr float ACTOR_MOTION_RATE = 30.0f;

// The weapon an override shows that nothing else holds: not carried, not the
// hand, utility or unarmed item, lying in no world. A script's override makes
// such a weapon, and only the override keeps it: it goes when the override
// ends or the actor does, where nothing would ever free it.
GameWeapon* LooseOverrideWeapon(const GameActor* a) {
    if (!(a->actorState & ACTOR_STATE_WEAPONOVERRIDE)) return nullptr;
    GameWeapon* w = a->pWeapon;
    if (!w || w == a->pUnarmedWeapon || w == a->pHandItem || w == a->pUtilityItem) return nullptr;
    if (w->pOwner != a || w->pHolder || w->GetWorld()) return nullptr;
    for (const GameItem* it = a->pInventory; it; it = it->pNextInInventory)
        if (it == w) return nullptr;
    return w;
}

}  // namespace

GameActor::GameActor() {
    type = THING_TYPE_ACTOR;
    soundType = 0;
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) baseStats[i] = stats[i] = 20.0f;
}

void GameActor::Delete() {
    TellScriptsOfDeletion();
    // A weapon only an override keeps goes with the override, before the
    // rest is taken apart.
    if (LooseOverrideWeapon(this)) CancelOverrideWeapon();
    std::free(pAuraText);
    pAuraText = nullptr;
    EndShapeShift();
    DeleteAIState();
    // A utility item outside the inventory is the actor's too: it lets go of
    // it and the item goes at its own next update (it rides in the world).
    if (GameItem* u = pUtilityItem) {
        bool carried = false;
        for (GameItem* it = pInventory; it && !carried; it = it->pNextInInventory) carried = it == u;
        if (!carried) {
            pUtilityItem = nullptr;
            if (u->pAttachedTo == this) Detach(u);
            u->flags &= ~THING_FLAG_NOTPICKABLE;
            if (u->pOwner == this) u->pOwner = nullptr;
            u->Destroy(1);
        }
    }
    // Carried things are owned by their carrier and go with it.
    while (pInventory) {
        GameItem* item = pInventory;
        item->RemoveFromInventory(0, 1);
        if (pInventory == item) pInventory = item->pNextInInventory;  // never loop on a stuck link
        item->Delete();
    }
    if (pUnarmedWeapon) {
        GameWeapon* w = pUnarmedWeapon;
        pUnarmedWeapon = nullptr;
        w->Delete();
    }
    if (pHandItem) {
        GameItem* h = pHandItem;
        pHandItem = nullptr;
        h->Delete();
    }
    pWeapon = pOverriddenWeapon = nullptr;
    pBodyArmor = pShield = pOverriddenShield = nullptr;
    pUtilityItem = nullptr;
    // A temporary discipline (a scroll's, one being cast) is in no list.
    SetActionDiscipline(nullptr);
    SetCurrentDiscipline(nullptr);
    rpgDiscipline_FreeInstances(pDisciplines);
    pDisciplines = pCurDiscipline = nullptr;
    DestroyEffects();
    // Conversations and scripts find it by its cast name no more.
    rpgCastList_RemoveActor(this);
    GameThing::Delete();
    // The storyteller's list of characters loses it.
    cuiSTActorPane_Refresh();
}

void GameActor::Update() {
    if (!UpdateStart()) return;
    if (pWorld) {
        if (pAIState && !netSession.IsClient()) pAIState->Think();
        if (pRenderModel && pMotionSet) gameLipsync_Update(this);
        if ((actorState & ACTOR_STATE_TALKING) && talkUntil <= stdClock.gameTime) EndTalk();
        // Effects first: the action's step sees this frame's stats, and an
        // effect that kills or disables the actor stops it before it acts.
        if (rpgEffects_bStartup) UpdateEffects();
        UpdateAction();
        // Carried things expire and animate with their carrier.
        for (GameItem* it = pInventory; it;) {
            GameItem* next = it->pNextInInventory;
            it->Update();
            it = next;
        }
        if (pHandItem) pHandItem->Update();
        if (fadeTime && fadeTime <= stdClock.gameTime) {
            fadeTime = 0;
            if (pRenderModel) pRenderModel->SetAlpha(0.0f, 4800);
        }
        if (netSession.IsServer() && (actorState & ACTOR_STATE_VITALSCHANGED)) {
            netSession.SendActorVitals(this, 0);
            actorState &= ~ACTOR_STATE_VITALSCHANGED;
        }
    }
    UpdateFinish();
}

// ---------------------------------------------------------------------------
// Equipment.

namespace {

// A model's name as part names build on it: without folders or extension.
void ModelBaseName(const RenderModelInstance* inst, char out[32]) {
    out[0] = 0;
    if (!inst || !inst->pModel) return;
    stdString_Copy(out, 32, inst->pModel->name);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

// Appends "_" and a text, stopping at the 32-byte buffer: a model's parts
// are named in 31 characters, so a longer name is found by its first 31.
void AppendPart(char* out, const char* text) {
    size_t n = std::strlen(out);
    if (n >= 31) return;
    out[n++] = '_';
    stdString_Copy(out + n, 32 - n, text);
}

// "name_number", cut to the 32-byte buffer.
void PartWithNumber(char out[32], const char* name, uint32_t number) {
    if (std::snprintf(out, 32, "%s_%u", name, number) < 0) out[0] = 0;
}

}  // namespace

void GameActor::SetWeapon(GameWeapon* pNewWeapon) {
    if (!STD_ASSERT(IsActor())) return;
    if (pNewWeapon && pNewWeapon == pWeapon) return;
    // The old weapon's trail was attached to be destroyed on detach.
    if (pWeapon && (pWeapon->CurMode().flags & WEAPON_MODE_BLADETRAIL)) {
        GameThing* trail = gameThing_FindByGUID(pWeapon->trailGUID);
        if (trail && trail->pAttachedTo) trail->pAttachedTo->Detach(trail);
    }
    pWeapon = pNewWeapon ? pNewWeapon : pUnarmedWeapon;
    if (pWeapon) {
        PutOnBladeTrail();
        if (pWeapon->CurMode().flags & WEAPON_MODE_UNSCALED) HideArrowMesh();
    }
    if (pRenderModel) {
        // The weapon shows as model part 1.
        if (pWeapon && pWeapon->weaponModel[0]) {
            char part[32];
            if (pWeapon->CurMode().flags & WEAPON_MODE_ACTORPART)
                GetPartName(part, pWeapon->weaponModel);
            else
                PartWithNumber(part, pWeapon->weaponModel, skeletonId);
            pRenderModel->SetSubModel(part, 1);
        } else {
            pRenderModel->RemoveSubModel(1);
        }
    }
    PlayStanceMotion(0);
    // An open character sheet shows the new weapon's damage.
    cuiChar_RefreshWeapon(this);
}

void GameActor::PutOnBladeTrail() {
    if (!(pWeapon->CurMode().flags & WEAPON_MODE_BLADETRAIL) || mainSave_bRestoring || mainSave_bLoadingLocation)
        return;
    if (!pMotionSet || !pWeapon->bladeTrail[0]) return;
    int32_t bone = pMotionSet->GetTagBone(GAMEMOTION_TAG_WEAPON);
    if (bone < 0) return;
    GameThing* trail = gameThing_CreateByName(pWeapon->bladeTrail, 0);
    if (!trail) return;
    // A trail is its emitter's streak; without one there is nothing to show.
    if (!trail->pEmitter) {
        trail->Delete();
        return;
    }
    // The ribbon runs between the weapon's blade points.
    if (trail->pEmitter->GetType() == EMITTER_TYPE_TRAIL) {
        trail->pEmitter->startPos = pWeapon->bladeStart;
        trail->pEmitter->endPos = pWeapon->bladeEnd;
    }
    pWeapon->trailGUID = trail->guid;
    if (!Attach(trail, bone, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                SIMATTACH_DESTROY | SIMATTACH_NOOFFSET | SIMATTACH_NOANGLES))
        trail->Delete();
}

void GameActor::SetShield(GameArmor* pArmor) {
    if (!STD_ASSERT(IsActor())) return;
    if (pArmor && !STD_ASSERT(pArmor->IsArmor())) return;
    if (pArmor == pShield) return;
    pShield = pArmor;
    if (!pRenderModel) return;
    if (pArmor && pArmor->armorModel[0]) {
        char part[32];
        PartWithNumber(part, pArmor->armorModel, skeletonId);
        pRenderModel->SetSubModel(part, 2);
    } else if (!pArmor) {
        pRenderModel->RemoveSubModel(2);
    }
}

void GameActor::SetBodyArmor(GameArmor* pArmor) {
    if (!STD_ASSERT(IsActor())) return;
    if (pArmor && !STD_ASSERT(pArmor->IsArmor())) return;
    if (pArmor == pBodyArmor) return;
    pBodyArmor = pArmor;
    SetArmorSkin(pArmor ? pArmor->armorModel : nullptr);
}

void GameActor::SetArmorSkin(const char* pArmorModel) {
    if (!pRenderModel) return;
    RenderModelInstance* head = IsPlayer() ? static_cast<GamePlayer*>(this)->pHeadModel : nullptr;
    if (!pArmorModel || !pArmorModel[0]) {
        // The body shows itself again.
        pRenderModel->RemoveSubModel(0);
        pRenderModel->flags &= ~RENDERINSTANCE_HIDDEN;
        if (head) head->RemoveSubModel(0);
        return;
    }
    char body[32];
    ModelBaseName(pRenderModel, body);
    char skin[32];
    std::snprintf(skin, sizeof(skin), "%s", body);
    AppendPart(skin, pArmorModel);
    // The skin replaces the body, which is then not drawn itself.
    if (pRenderModel->SetSubModel(skin, 0)) pRenderModel->flags |= RENDERINSTANCE_HIDDEN;
    else pRenderModel->flags &= ~RENDERINSTANCE_HIDDEN;
    if (head) {
        char headSkin[32];
        std::snprintf(headSkin, sizeof(headSkin), "%s", body);
        size_t n = std::strlen(headSkin);
        if (n < 31) std::snprintf(headSkin + n, 32 - n, "_%sH", pArmorModel);
        // The head's skin is a part a model need not have either: without
        // one the head stays as it is, and nothing is missing from the data.
        if (RenderModel* skinned = renderModel_Load(headSkin, RENDERMODEL_LOAD_OPTIONAL)) {
            head->SetSubModel(headSkin, 0);
            skinned->Release();
        } else {
            head->RemoveSubModel(0);
        }
    }
}

void GameActor::GetPartName(char* pOut, const char* pSuffix) const {
    if (!STD_ASSERT(pOut)) return;
    ModelBaseName(pRenderModel, pOut);
    if (pBodyArmor && pBodyArmor->armorModel[0]) AppendPart(pOut, pBodyArmor->armorModel);
    if (pSuffix) AppendPart(pOut, pSuffix);
}

void GameActor::ShowFists(int bShow) {
    if (!pRenderModel) return;
    if (bShow) {
        if (actorState & ACTOR_STATE_FISTS) return;
        char part[32];
        GetPartName(part, "F");
        // The fists are a part of the figure's own that a model need not
        // have: without one the hands stay as they are, and nothing is
        // missing from the data.
        RenderModel* fists = renderModel_Load(part, RENDERMODEL_LOAD_OPTIONAL);
        if (!fists) return;
        const int shown = pRenderModel->SetSubModel(part, 3);
        fists->Release();
        if (shown) {
            HideFistShapes();
            actorState |= ACTOR_STATE_FISTS;
        }
        return;
    }
    if (!(actorState & ACTOR_STATE_FISTS)) return;
    pRenderModel->RemoveSubModel(3);
    if (!(actorState & ACTOR_STATE_KEEPFISTSHAPESHIDDEN)) ShowFistShapes();
    actorState &= ~ACTOR_STATE_FISTS;
}

namespace {

void SetPartHidden(RenderModelInstance* pModel, uint32_t slot, bool bHidden) {
    RenderModelInstance* part = pModel ? pModel->apSubModels[slot] : nullptr;
    if (!part) return;
    if (bHidden) part->flags |= RENDERINSTANCE_HIDDEN;
    else part->flags &= ~RENDERINSTANCE_HIDDEN;
}

}  // namespace

void GameActor::ShowWeaponModel() { SetPartHidden(pRenderModel, 1, false); }

void GameActor::HideWeaponModel() {
    if (actorState & (ACTOR_STATE_WEAPONOVERRIDE | ACTOR_STATE_KEEPFISTSHAPESHIDDEN)) return;
    SetPartHidden(pRenderModel, 1, true);
}

void GameActor::ShowShieldModel() { SetPartHidden(pRenderModel, 2, false); }

void GameActor::HideShieldModel() { SetPartHidden(pRenderModel, 2, true); }

void GameActor::HideFistShapes() {
    for (RenderModelInstance* m : {pRenderModel, pRenderModel ? pRenderModel->apSubModels[0] : nullptr}) {
        if (!m) continue;
        m->HideMesh("fist_lshape");
        m->HideMesh("fist_rshape");
    }
}

void GameActor::ShowFistShapes() {
    for (RenderModelInstance* m : {pRenderModel, pRenderModel ? pRenderModel->apSubModels[0] : nullptr}) {
        if (!m) continue;
        m->ShowMesh("fist_lshape");
        m->ShowMesh("fist_rshape");
    }
}

void GameActor::SetUtilityItem(GameItem* pItem) {
    if (!pItem) {
        if (pUtilityItem) {
            GameItem* u = pUtilityItem;
            pUtilityItem = nullptr;
            if (u->pAttachedTo) u->pAttachedTo->Detach(u);
            u->RemoveFromWorld();
            u->flags &= ~THING_FLAG_NOTPICKABLE;
        }
        PlayStanceMotion(0);
        return;
    }
    if (!STD_ASSERT(pItem->itemType == ITEM_TYPE_UTILITY)) return;
    if (pWorld && pSector && !pItem->pSector) pItem->PlaceInWorld(pWorld, pSector, matrix);
    // Held at the motion set's tag for the item, or at the origin.
    int32_t bone = -1;
    Vector3 offset = {0.0f, 0.0f, 0.0f};
    if (pMotionSet && pItem->itemTag > 0 && pItem->itemTag < ITEM_MAXTAG) {
        int tag = pMotionSet->FindTag(pItem->itemTag);
        if (tag >= 0) {
            bone = static_cast<int32_t>(pMotionSet->aTags[tag].bone);
            offset = pMotionSet->aTags[tag].offset;
        }
    }
    if (pItem->pAttachedTo != this) {
        if (pItem->pAttachedTo) pItem->pAttachedTo->Detach(pItem);
        const Angles3 zero = {0.0f, 0.0f, 0.0f};
        // A bone the model lacks leaves the item at the origin.
        if (!Attach(pItem, bone, offset, zero, 0) && bone != -1) Attach(pItem, -1, {0.0f, 0.0f, 0.0f}, zero, 0);
    }
    pItem->flags |= THING_FLAG_NOTPICKABLE;
    pUtilityItem = pItem;
    pItem->pOwner = this;
    PlayStanceMotion(0);
}

void GameActor::OverrideWeapon(GameWeapon* pOverride, int bHideShield, int bHideFistShapes) {
    if (!STD_ASSERT(pOverride)) return;
    if (actorState & ACTOR_STATE_WEAPONOVERRIDE) return;
    pOverriddenWeapon = pWeapon;
    SetWeapon(pOverride);
    if (bHideShield) {
        pOverriddenShield = pShield;
        SetShield(nullptr);
    } else {
        pOverriddenShield = nullptr;
    }
    if (bHideFistShapes) HideFistShapes();
    actorState |= ACTOR_STATE_WEAPONOVERRIDE;
}

void GameActor::CancelOverrideWeapon() {
    if (!(actorState & ACTOR_STATE_WEAPONOVERRIDE)) return;
    GameWeapon* loose = LooseOverrideWeapon(this);
    actorState &= ~ACTOR_STATE_WEAPONOVERRIDE;
    if (pOverriddenWeapon && pOverriddenWeapon->IsWeapon()) SetWeapon(pOverriddenWeapon);
    if (pOverriddenShield && pOverriddenShield->IsArmor()) SetShield(pOverriddenShield);
    pOverriddenWeapon = nullptr;
    pOverriddenShield = nullptr;
    if (loose) {
        if (pWeapon == loose) SetWeapon(nullptr);
        loose->pOwner = nullptr;
        loose->Delete();
    }
    if (!(actorState & ACTOR_STATE_FISTS)) ShowFistShapes();
}

// ---------------------------------------------------------------------------
// Stats, soaks, health, cash, team.

// A stat's value within its limits: a player's own minimum and maximum;
// another actor's 0 to its clan's limit when the clan has one, else 10000.
static float ClampToStatLimits(const GameActor* a, int i, float v) {
    if (a->IsPlayer()) {
        const GamePlayer* p = static_cast<const GamePlayer*>(a);
        if (v < p->statMin[i]) v = p->statMin[i];
        if (v > p->statMax[i]) v = p->statMax[i];
    } else {
        float hi = (a->pClan && a->pClan->statLimits[i] != -1.0f) ? a->pClan->statLimits[i] : 10000.0f;
        if (v < 0.0f) v = 0.0f;
        if (v > hi) v = hi;
    }
    return v;
}

void GameActor::SetStat(int i, float v) {
    if (!STD_ASSERT(i >= 0 && i < ACTOR_NUMSTATS)) return;
    float old = stats[i];
    v = ClampToStatLimits(this, i, v);
    stats[i] = v;
    float lo = IsPlayer() ? static_cast<const GamePlayer*>(this)->statMin[i] : 0.0f;
    switch (i) {
        case RPG_STAT_BLOOD: {
            float pool = stats[RPG_STAT_BLOODPOOL];
            if (stats[i] > pool) stats[i] = pool;
            if (stats[i] < lo) stats[i] = lo;
            if (actorType == 2 && !(actorFlags & ACTOR_FLAG_NOBLOODDEATH) && stats[i] <= 0.0f) {
                Kill(nullptr, 5, 0, 0.0f, 0);
            } else if (stats[i] <= 0.2f * pool && 0.2f * pool < old && CanAct() && Speaks()) {
                // Crossing a fifth of the pool, once on the way down.
                PlayFoley(GAMEFOLEY_VOX_LOWBLOOD, nullptr, nullptr, 0);
            }
            break;
        }
        case RPG_STAT_HUMANITY:
            if ((actorFlags & ACTOR_FLAG_HUMANITYENDSGAME) && stats[i] == 0.0f) {
                CancelAction(0, 1);
                if (Speaks()) {
                    PlayMotion(GAMEMOTION_HUMANITYLOST, 0, ACTOR_MOTION_RATE);
                    PlayFoley(GAMEFOLEY_VOX_LOSTALLHUMANITY, nullptr, nullptr, 0);
                }
                mainSequence.EndGame(MAINSEQUENCE_ENDGAME_HUMANITY);
            }
            break;
        case RPG_STAT_FRENZY:
            if (actorType != 0 && actorType != 1) stats[i] = 0.0f;
            else CheckFrenzy(old);
            break;
        case RPG_STAT_MANA: {
            float pool = stats[RPG_STAT_MANAPOOL];
            if (stats[i] > pool) stats[i] = pool;
            if (stats[i] < lo) stats[i] = lo;
            break;
        }
        default: break;
    }
    // An open character sheet follows the figure, and an open shop's prices
    // follow a player's MANIPULATION.
    cuiChar_RefreshStat(this, i);
    if (i == RPG_STAT_MANIPULATION && IsPlayer()) rpgBuySell_SetCustomer();
}

void GameActor::SetBaseStat(int i, float v, int bNoSync) {
    if (!STD_ASSERT(i >= 0 && i < ACTOR_NUMSTATS)) return;
    float old = baseStats[i];
    v = ClampToStatLimits(this, i, v);
    if (i == RPG_STAT_BLOOD && v > stats[RPG_STAT_BLOODPOOL]) v = stats[RPG_STAT_BLOODPOOL];
    if (i == RPG_STAT_MANA && v > stats[RPG_STAT_MANAPOOL]) v = stats[RPG_STAT_MANAPOOL];
    baseStats[i] = v;
    cuiChar_RefreshStat(this, i);
    if (netSession.IsServer() && !bNoSync && v != old) actorState |= ACTOR_STATE_VITALSCHANGED;
}

void GameActor::SetSoak(int i, float v) {
    if (!STD_ASSERT(i >= 0 && i < DAMAGE_NUMTYPES)) return;
    soaks[i] = v;
    cuiChar_RefreshSoak(this, i);
}

void GameActor::SetBaseSoak(int i, float v) {
    if (!STD_ASSERT(i >= 0 && i < DAMAGE_NUMTYPES)) return;
    baseSoaks[i] = v;
    cuiChar_RefreshSoak(this, i);
}

void GameActor::SetHealth(float v, int bNoSync) {
    float old = health;
    if (v < 0.0f) v = 0.0f;
    if (v > maxHealth) v = maxHealth;
    health = v;
    // A set health (a revival of sorts, a rank, a host's word) ends a fear.
    if (pAIState && pAIState->mode == AIMODE_AFRAID) pAIState->LeaveAfraid();
    if (v != old) cuiChar_RefreshHealth(this);
    if (netSession.IsServer() && !bNoSync && v != old) actorState |= ACTOR_STATE_VITALSCHANGED;
}

static bool InSession() { return netSession.IsServer() || netSession.IsClient(); }

static bool PartyMember(const GameActor* a) {
    return a->IsPlayer() && rpgParty.InParty(static_cast<const GamePlayer*>(a));
}

uint32_t GameActor::GetCash() const {
    if (!InSession() && PartyMember(this)) return rpgParty.cash;
    return cash;
}

void GameActor::SetCash(uint32_t amount) {
    if (PartyMember(this) && !netSession.IsServer()) {
        // A client's own character reads its cash from itself (a session
        // keeps no party purse): it is kept there too, before the display
        // that the party's purse refreshes reads it.
        if (netSession.IsClient()) cash = amount;
        rpgParty.SetCash(amount);
        return;
    }
    cash = amount;
    if (GetCurrentControl() == this) cuiInv_RefreshCash();
    if (netSession.IsServer()) flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

void GameActor::AddCash(int32_t amount) {
    if (!InSession() && PartyMember(this)) {
        rpgParty.AddCash(amount);
    } else {
        int64_t c = static_cast<int64_t>(cash) + amount;
        cash = c < 0 ? 0 : (c > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(c));
        // The purse shown is the controlled character's own in a session.
        if (GetCurrentControl() == this) cuiInv_RefreshCash();
        if (netSession.IsServer()) flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
    }
    // Now and then a character says it got the money.
    if (amount > 10 && static_cast<float>(mathMisc_Rand()) / MATHMISC_RAND_MAX < 0.2f && CanAct())
        PlayFoley(GAMEFOLEY_VOX_GOTCASH, nullptr, nullptr, 0);
}

void GameActor::SetTeam(uint8_t newTeam, int bSync) {
    team = newTeam;
    if (bSync) flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

void GameActor::SetOriginalTeam(uint8_t newTeam, int bSync) {
    originalTeam = newTeam;
    if (bSync) flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

int GameActor::IsAlly(const GameActor* o) const {
    if (!o) return 0;
    // A side of 0 is team 0: only the lack of a side effect counts as none.
    float otherSide = o->ComputeEffectsValue(35, 0);
    const bool hasSide = o->FindEffectByType(35, 0) != nullptr;
    if (team == 11 && (o->team == 10 || (hasSide && otherSide == 10.0f))) return 1;
    if (team == 10 && (o->team == 11 || (hasSide && otherSide == 11.0f))) return 1;
    if (team == o->team) return 1;
    if (!hasSide) otherSide = 8.0f;
    return otherSide == static_cast<float>(team) ? 1 : 0;
}

int GameActor::CanAct() const {
    if (actorState & ACTOR_STATE_BLOCKED) return 0;
    if (talkUntil > stdClock.gameTime) return 0;
    return mainSequence.mode == MAINSEQUENCE_MODE_GAME || mainSequence.mode == MAINSEQUENCE_MODE_PAUSED;
}

// ---------------------------------------------------------------------------
// Motions.

namespace {

constexpr float ACTOR_RUN_SPEED = 200.0f;
// The walk state's words this module reads: the flags, and the speed after
// the target, direction and remaining distance.
constexpr size_t WALK_SPEED_OFFSET = 32;
constexpr uint32_t WALK_FLAG_MOVING = 0x1 | 0x20;
constexpr uint32_t WALK_FLAG_HELD = 0x2000;

bool HasMotion(const GameThing* t, uint32_t id) { return t->pMotionSet && t->pMotionSet->FindMotion(id, 0) >= 0; }

// The first of the ids the actor's motion set has, played looped; -1 when none.
int32_t PlayFirstLooped(GameThing* t, std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids)
        if (HasMotion(t, id)) return t->PlayMotion(id, 1, ACTOR_MOTION_RATE);
    return -1;
}

}  // namespace

uint32_t GameActor::GetStance() const {
    if (!pWeapon) return 0;
    // Another actor shows its weapon stance only when it has no mind of its
    // own or its mind is fighting.
    if (IsPlayer() || !pAIState || pAIState->mode == 3) return pWeapon->stance;
    return 0;
}

bool GameActor::HoldsUtilityLikeWeapon() const {
    return pUtilityItem && pUtilityItem->pAttachedTo == this && (pUtilityItem->itemFlags & ITEM_FLAG_UTILITYWEAPON);
}

bool GameActor::IsWalking(float* pSpeed) const {
    if (moveType != THING_MOVE_WALK) return false;
    uint32_t walkFlags;
    std::memcpy(&walkFlags, move.walk, sizeof walkFlags);
    if (!(walkFlags & WALK_FLAG_MOVING) || (walkFlags & WALK_FLAG_HELD)) return false;
    if (pSpeed) std::memcpy(pSpeed, move.walk + WALK_SPEED_OFFSET, sizeof *pSpeed);
    return true;
}

int32_t GameActor::PlayStanceOrIdle(uint32_t base, bool bIdle, bool* pOrdinary) {
    const uint32_t s = GetStance();
    if (pOrdinary) *pOrdinary = false;
    if (HoldsUtilityLikeWeapon()) {
        uint32_t id = (!pWeapon || s == 0) ? base + 13 : s == 1 ? base + 14 : s == 5 ? base + 15 : base + s;
        if (HasMotion(this, id)) return PlayMotion(id, 1, ACTOR_MOTION_RATE);
    }
    int32_t ms = bIdle ? PlayFirstLooped(this, {base + s, base})
                       : PlayFirstLooped(this, {base + s, base, s + 1, GAMEMOTION_WALK});
    if (pOrdinary) *pOrdinary = ms >= 0;
    return ms;
}

int32_t GameActor::PlayStanceMotion(int) {
    uint32_t base = GAMEMOTION_STAND;
    float speed = 0.0f;
    if (IsWalking(&speed)) {
        if (speed > ACTOR_RUN_SPEED) base = GAMEMOTION_RUN;
        else base = (actorState & ACTOR_STATE_WOUNDED) ? GAMEMOTION_LIMP : GAMEMOTION_WALK;
    }
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadIdle();
    return PlayStanceOrIdle(base, false, nullptr);
}

void GameActor::PlayIdleMotion() {
    if (!pMotionSet || IsWalking(nullptr)) return;
    // Clients replay an idle of the ordinary forms.
    bool ordinary = false;
    PlayStanceOrIdle(GAMEMOTION_IDLE, true, &ordinary);
    if (ordinary && netSession.IsServer()) netSession.SendAction(this, NETGAME_ACTION_IDLE);
}

int32_t GameActor::GetAttackMotion() {
    if (!pWeapon || !pMotionSet) return -1;
    const GameWeaponMode& mode = pWeapon->CurMode();
    uint32_t id = mode.attackType + 65;
    if (HoldsUtilityLikeWeapon() && id >= 66 && id <= 92) {
        static const struct {
            uint32_t type, motion;
        } kUtility[] = {{1, 95},   {3, 96},   {5, 97},   {9, 98},   {10, 99},  {11, 100}, {12, 101},
                        {17, 102}, {18, 103}, {21, 104}, {24, 105}, {26, 106}, {27, 107}};
        for (const auto& u : kUtility)
            if (u.type == mode.attackType) id = u.motion;
    }
    // With mode flag 0x80 only the variants flagged special count.
    const bool special = (mode.flags & WEAPON_MODE_FLAGGEDVARIANTS) != 0;
    auto find = [this, special](uint32_t motion) {
        int i = pMotionSet->FindMotion(motion, special);
        if (i >= 0 && special && !(pMotionSet->aMotions[i].flags & GAMEMOTION_FLAG_SPECIAL)) return -1;
        return i;
    };
    int index = find(id);
    if (index < 0) index = find(GAMEMOTION_SWORDSLASH);
    if (index < 0) return -1;
    float rate = ACTOR_MOTION_RATE;
    if (mode.strikeTime != 0.0f) rate = pMotionSet->GetDuration(index) / mode.strikeTime;
    if (!(mode.flags & WEAPON_MODE_UNSCALED)) rate *= attackScale;
    return PlayMotionByIndex(index, 0, rate);
}
