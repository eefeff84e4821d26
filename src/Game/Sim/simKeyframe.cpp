/*
 * Turns the numbered tags of playing animations into game actions such as footsteps, weapon
 * release and messages, and holds a few helpers for a thing's facing and motion. Startup installs
 * OnEvent as the render layer's key tag callback; from then on OnEvent finds the mixer's owner by
 * GUID and acts on it, asking FootstepMode for the sound that suits the floor. Shutdown takes the
 * callback away again.
 */
#include "Game/Sim/simKeyframe.h"

#include <cstring>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"

int simKeyframe_bStartup = 0;

// Returns 1 when it installs the callback and 0 if that was already done.
int simKeyframe_Startup()
{
    if (simKeyframe_bStartup) return 0;
    renderKeyframe_SetKeyTagCallback(simKeyframe_OnEvent);
    simKeyframe_bStartup = 1;
    return 1;
}

void simKeyframe_Shutdown()
{
    if (!simKeyframe_bStartup) return;
    renderKeyframe_SetKeyTagCallback(nullptr);
    simKeyframe_bStartup = 0;
}

// Picks a foley mode from the floor: no thing or floor gives plain walking, a floor without a
// material gives wood, and otherwise the material's sound class is added to the base mode.
uint32_t simKeyframe_FootstepMode(const GameThing* pThing)
{
    if (!pThing || !pThing->pFloor) return SIMKEYFRAME_FOLEY_WALK;
    const GameSurfaceGroup* group = pThing->pFloor->pGroup;
    if (!group || !group->pMaterial) return SIMKEYFRAME_FOLEY_WALK_WOOD;
    const uint32_t sound = group->pMaterial->surfaceSound;
    // A sound class outside the known ones would name a foley mode that
    // is not a footstep; such a floor sounds like bare wood.
    if (sound >= RENDERMATERIAL_NUM_SOUNDS) return SIMKEYFRAME_FOLEY_WALK_WOOD;
    return SIMKEYFRAME_FOLEY_WALK + sound;
}

void simKeyframe_OnEvent(RenderKeyframeTrack* pTrack, RenderKeyframeMixer* pMixer, uint32_t event)
{
    if (!STD_ASSERT(pTrack != nullptr) || !STD_ASSERT(pMixer != nullptr)) return;
    // An owner of 0 means the mixer belongs to no thing; an owner that can't be found is likewise
    // ignored.
    if (pMixer->ownerGuid == 0) return;
    GameThing* thing = gameThing_FindByGUID(pMixer->ownerGuid);
    if (!thing) return;
    // Null for things that aren't actors, so the actor actions below are guarded while foley works
    // for other things too.
    GameActor* actor = thing->IsActor() ? static_cast<GameActor*>(thing) : nullptr;

    switch (event) {
    case 0: case 1: case 2: case 3:
        thing->PlayFoley(simKeyframe_FootstepMode(thing), nullptr, nullptr, 0);
        break;
    case 4: case 5:
        if (actor) actor->ReleaseWeapon();
        break;
    case SIMKEYFRAME_EVENT_CAST:
        if (actor) actor->ApplyDisciplineCast();
        break;
    case 7: thing->PlayFoley(75, nullptr, nullptr, 0); break;   // death_bodyfall
    case 8:
        if (actor) actor->ShowArrowMesh();
        break;
    case 9: thing->PlayFoley(115, nullptr, nullptr, 0); break;  // flap
    case 11: thing->PlayFoley(78, nullptr, nullptr, 0); break;  // anim_idle
    case 12: thing->PlayFoley(79, nullptr, nullptr, 0); break;  // anim_idle2
    case 13: case 14: case 15:
        // Tags 13, 14 and 15 are sent as 0, 1 and 2.
        codexMessage_SendKeyTag(thing, event - 13);
        break;
    case 16:
        if (actor) actor->RepeatFire();
        break;
    case 18:
        if (actor) actor->LandThrown();
        break;
    case SIMKEYFRAME_EVENT_ENDTAG:
        // The partner is cleared before the actor is told, so OnFeedAnimEvent runs with the link
        // already gone.
        thing->pMotionPartner = nullptr;
        if (actor) actor->OnFeedAnimEvent();
        break;
    case SIMKEYFRAME_EVENT_FIDGET:
        if (actor) actor->PlayStanceMotion(0);
        break;
    default:
        break;  // 10, 17 and anything above 20 mean nothing
    }
}

void GameThing::LookAtPos(const Vector3& point, int bSend)
{
    const Vector3 eye = matrix.pos;
    // Taking the height from the eye keeps the turn level, however high or low the point lies.
    const Vector3 target = {point.x, point.y, eye.z};
    // A point straight above or below gives no direction: the facing stays.
    mathMatrix_LookAt(&matrix, eye, target, 0.0f);
    // The new facing is sent by a server, on request, for a thing at rest; a moving one is not
    // sent from here.
    if (bSend && netSession.IsServer() && !IsMoving()) netSession.SendThingPosition(this, 0);
}

bool GameThing::IsMoving() const
{
    switch (moveType) {
    case THING_MOVE_WALK:
    case THING_MOVE_TRACK: {
        // Walkers and track movers keep their move state first.
        uint32_t state;
        // Copies the first four bytes of the move data, of which the lowest bit means moving.
        std::memcpy(&state, move.walk, sizeof state);
        return (state & 0x1) != 0;
    }
    case THING_MOVE_PHYSICS: {
        const Vector3& v = move.physics.velocity;
        // Compared with exact zero, so even a tiny leftover velocity counts as moving.
        return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
    }
    default:
        return false;
    }
}

// Acts on walking actors; things moved by track or physics keep going.
void GameThing::StopMoving()
{
    if (IsActor() && moveType == THING_MOVE_WALK) StopWalk();
}
