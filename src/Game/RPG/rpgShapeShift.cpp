// Taking another creature's form and giving it up again.

#include <cstring>

#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/RPG/rpgActor.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

// What the actor had before it took the form; a part not replaced is not kept.
struct GameShapeShift {
    char templateName[32] = {};
    uint32_t flags = 0;
    bool hasModel = false;
    RenderModelInstance* pModel = nullptr;
    bool hasMotionSet = false;
    GameMotionSet* pMotionSet = nullptr;
    bool hasFoley = false;
    GameFoleySet* pFoley = nullptr;
    bool hasWeapon = false;
    GameWeapon* pWeapon = nullptr;
    GameWeapon* pFormWeapon = nullptr;  // made for the form; deleted with it
    bool hasHead = false;
    RenderModelInstance* pHeadModel = nullptr;
    RenderBitmap* pPortrait = nullptr;
    bool hasHeadMotion = false;
    GameMotionSet* pHeadMotionSet = nullptr;
};

namespace {

// The string value of a template key, or false when the template lacks it.
bool TemplateString(GameTemplate* t, const char* key, char out[GAMETEMPLATE_NAMELEN])
{
    const int id = gameTemplate_FindModifierType(key);
    if (id < 0) return false;
    const GameTemplateModifier* m = t->GetModifier(static_cast<uint32_t>(id));
    if (!m) return false;
    m->StringValue(out);
    return out[0] != 0;
}

}  // namespace

int GameActor::ShapeShift(const char* pTemplateName, uint32_t shiftFlags, int bForce)
{
    if (!STD_ASSERT(pTemplateName)) return 0;
    if (pShapeShift && !bForce) return 0;
    GameTemplate* t = gameutilTemplate_Find(pTemplateName);
    if (!t) return 0;
    if (actorState & ACTOR_STATE_WEAPONOVERRIDE) CancelOverrideWeapon();
    // A second form starts from the actor's own: the first one is given up
    // properly, or its saved parts would be lost with its record.
    if (pShapeShift) EndShapeShift();
    GameShapeShift* s = new GameShapeShift;
    stdString_Copy(s->templateName, sizeof s->templateName, pTemplateName);
    s->flags = shiftFlags;
    char value[GAMETEMPLATE_NAMELEN];
    if (TemplateString(t, "model", value) && renderModel_bStartup) {
        if (RenderModelInstance* inst = renderModel_CreateInstanceByName(value)) {
            if (inst->CreateMixer(guid)) {
                s->hasModel = true;
                s->pModel = pRenderModel;
                pRenderModel = inst;
            } else {
                inst->Destroy(1);
            }
        }
    }
    if (TemplateString(t, "motionset", value)) {
        if (GameMotionSet* set = gameMotion_LoadSet(value)) {
            s->hasMotionSet = true;
            s->pMotionSet = pMotionSet;
            pMotionSet = set;
        }
    }
    if (!(shiftFlags & 0x4) && TemplateString(t, "foley", value)) {
        if (GameFoleySet* set = gameFoley_Get(value)) {
            s->hasFoley = true;
            s->pFoley = pFoley;
            pFoley = set;
        }
    }
    if (shiftFlags & 0x8) {
        s->hasWeapon = true;
        s->pWeapon = pWeapon;
        SetWeapon(nullptr);
    } else if (!(shiftFlags & 0x1) && TemplateString(t, "ACTOR_WEAPON", value)) {
        GameTemplate* wt = gameutilTemplate_Find(value);
        GameThing* w = wt ? gameThing_CreateFromTemplate(wt) : nullptr;
        if (w && !w->IsWeapon()) {
            w->Delete();
            w = nullptr;
        }
        if (w) {
            s->hasWeapon = true;
            s->pWeapon = pWeapon;
            s->pFormWeapon = static_cast<GameWeapon*>(w);
            s->pFormWeapon->pOwner = this;
            SetWeapon(s->pFormWeapon);
        }
    }
    if (IsPlayer() && !(shiftFlags & 0x2)) {
        GamePlayer* p = static_cast<GamePlayer*>(this);
        if (TemplateString(t, "PLAYER_HEADMODEL", value) && renderModel_bStartup) {
            if (RenderModelInstance* head = renderModel_CreateInstanceByName(value)) {
                s->hasHead = true;
                s->pHeadModel = p->pHeadModel;
                s->pPortrait = p->pPortrait;
                p->pHeadModel = head;
                // The face is the bitmap named like the head model.
                if (char* dot = std::strrchr(value, '.')) *dot = 0;
                p->pPortrait = renderBitmap_bStartup ? renderBitmap_Get(value, 0) : nullptr;
            }
        }
        if (TemplateString(t, "PLAYER_HEADMOTION", value) && p->pHeadModel) {
            GameMotionSet* set = gameMotion_LoadSet(value);
            if (set && !p->pHeadModel->pMixer && !p->pHeadModel->CreateMixer(guid)) {
                set->Release();
                set = nullptr;
            }
            if (set) {
                s->hasHeadMotion = true;
                s->pHeadMotionSet = p->pHeadMotionSet;
                p->pHeadMotionSet = set;
            }
        }
    }
    pShapeShift = s;
    PlayStanceMotion(1);
    return 1;
}

int GameActor::EndShapeShift()
{
    GameShapeShift* s = pShapeShift;
    if (!s) return 0;
    pShapeShift = nullptr;
    if (s->hasModel) {
        if (pRenderModel) pRenderModel->Destroy(1);
        pRenderModel = s->pModel;
    }
    if (s->hasMotionSet) {
        if (pMotionSet) pMotionSet->Release();
        pMotionSet = s->pMotionSet;
    }
    if (s->hasFoley) {
        if (pFoley) gameFoley_Release(pFoley, 0);
        pFoley = s->pFoley;
    }
    if (s->hasWeapon) {
        // An override begun in the form ends with it, as one running ends
        // when a shift begins: the weapon it made goes with it, where putting
        // the saved weapon back would leave it held by nothing.
        if (actorState & ACTOR_STATE_WEAPONOVERRIDE) CancelOverrideWeapon();
        // Carried items cannot leave a shifted actor, so the saved weapon is still its own.
        SetWeapon(s->pWeapon);
        if (s->pFormWeapon) {
            if (pOverriddenWeapon == s->pFormWeapon) pOverriddenWeapon = nullptr;
            s->pFormWeapon->pOwner = nullptr;
            s->pFormWeapon->Delete();
        }
    }
    if (IsPlayer()) {
        GamePlayer* p = static_cast<GamePlayer*>(this);
        if (s->hasHeadMotion) {
            if (p->pHeadMotionSet) p->pHeadMotionSet->Release();
            p->pHeadMotionSet = s->pHeadMotionSet;
        }
        if (s->hasHead) {
            if (p->pHeadModel) p->pHeadModel->Destroy(1);
            p->pHeadModel = s->pHeadModel;
            if (p->pPortrait) p->pPortrait->Release();
            p->pPortrait = s->pPortrait;
        }
    }
    delete s;
    return 1;
}

void GameActor::GetOwnForm(RenderModelInstance** ppModel, GameFoleySet** ppFoley, RenderModelInstance** ppHead) const
{
    const GameShapeShift* s = pShapeShift;
    if (ppModel) *ppModel = s && s->hasModel ? s->pModel : pRenderModel;
    if (ppFoley) *ppFoley = s && s->hasFoley ? s->pFoley : pFoley;
    if (ppHead) {
        const GamePlayer* p = IsPlayer() ? static_cast<const GamePlayer*>(this) : nullptr;
        *ppHead = !p ? nullptr : s && s->hasHead ? s->pHeadModel : p->pHeadModel;
    }
}

const char* GameActor::GetShapeShiftTemplate(uint32_t* pFlags) const
{
    if (pFlags) *pFlags = pShapeShift ? pShapeShift->flags : 0;
    return pShapeShift ? pShapeShift->templateName : nullptr;
}
