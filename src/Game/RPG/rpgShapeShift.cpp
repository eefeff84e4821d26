// Taking another creature's form and giving it up again.

#include <cstring>

#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/RPG/rpgActor.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

// What the actor had before it took the form; a part not replaced is not kept.
struct GameShapeShift {
    char templateName[32] = {};
    uint32_t flags = 0;
    bool hasMotionSet = false;
    GameMotionSet* pMotionSet = nullptr;
    bool hasFoley = false;
    GameFoleySet* pFoley = nullptr;
    bool hasWeapon = false;
    GameWeapon* pWeapon = nullptr;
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
    if (s->hasMotionSet) {
        if (pMotionSet) pMotionSet->Release();
        pMotionSet = s->pMotionSet;
    }
    if (s->hasFoley) {
        if (pFoley) gameFoley_Release(pFoley, 0);
        pFoley = s->pFoley;
    }
    if (s->hasWeapon) SetWeapon(s->pWeapon);
    delete s;
    return 1;
}
