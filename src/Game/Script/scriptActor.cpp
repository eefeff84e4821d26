// The natives of actors and players: what they are and how they stand, their
// actions and animation, shape and equipment, disciplines, effects and AI.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Script/scriptNative.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Render/renderWorld.h"
#include "UI/uiTextBox.h"
#include "base/stdPath.h"
#include "base/stdString.h"

using namespace scriptNative;

namespace {

// Lets scripts read and change actors and players. A native usually turns its Java object into the
// game object through ActorOf or PlayerOf, checks the script's arguments, then reads a field or
// calls the object's own method. When the object is not found it answers a fixed value such as -1,
// 0, false or an error text, so a script must test for that. Other game objects cross the boundary
// as GUIDs, with 0 for none. Party and network natives work on the shared rpgParty and netGame
// instead, and the two tables at the end bind the functions to their Java methods.
constexpr size_t NAME_SIZE = 32;
// The kinds a script may set run from 0 to 3.
constexpr int NUM_CREATURE_KINDS = 4;
// Predefined aura ids run from 0 to 34; others are ignored.
constexpr int NUM_AURAS = 35;
// A bit of actorState, not of actorFlags.
constexpr uint32_t ACTOR_STATE_RESTRAINED = 0x80;
// Tested on the flags of a surface's group, so a surface without a group never counts as walkable.
constexpr uint32_t SURFACE_WALKABLE = 0x1000;

// The downcast relies on script_ActorOf giving null for a thing of another kind; callers need only
// test for null.
GameActor* ActorOf(JNIEnv* env, jobject o) { return static_cast<GameActor*>(script_ActorOf(env, o)); }

// Java has no unsigned int, so a GUID arrives as a jint and is turned back bit for bit: -2 becomes
// 0xFFFFFFFE.
GameThing* ThingOfGuid(jint guid) { return gameThing_FindByGUID(static_cast<uint32_t>(guid)); }

// IsActor is asked before the cast, so a GUID of an item or prop gives null just as an unknown one
// does.
GameActor* ActorOfGuid(jint guid)
{
    GameThing* t = ThingOfGuid(guid);
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

// Guards both stats and baseStats, which are indexed straight with the script's number.
bool StatIndex(jint i) { return i >= 0 && i < ACTOR_NUMSTATS; }
// Damage types double as the index into soaks and baseSoaks, so this also checks the type given to
// Actor_DamageActor.
bool SoakIndex(jint i) { return i >= 0 && i < DAMAGE_NUMTYPES; }

// A name from a script in its 32-byte buffer.
struct Name {
    // Holds at most 31 characters and the end; a longer script name is cut and a null one becomes
    // empty.
    char text[NAME_SIZE];
    // Often built as a temporary inside a call's arguments. Its text then lives until that whole
    // expression ends, long enough for the callee to read but not for it to keep the pointer.
    Name(JNIEnv* env, jstring s) { script_CopyString(env, s, text, sizeof text); }
};

// ---- kind, flags, clan, team, aura and experience ----

jint JNICALL Actor_GetActorType(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->actorType : -1;
}
// Refuses a kind outside 0 to 3 before the narrowing to a byte, so 256 is turned down and does not
// wrap to 0. The old kind is returned, and -1 means nothing was changed.
jint JNICALL Actor_SetActorType(JNIEnv* env, jobject o, jint kind)
{
    GameActor* a = ActorOf(env, o);
    if (!a || kind < 0 || kind >= NUM_CREATURE_KINDS) return -1;
    const jint old = a->actorType;
    a->actorType = static_cast<uint8_t>(kind);
    return old;
}
jint JNICALL Actor_GetActorFlags(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? static_cast<jint>(a->actorFlags) : 0;
}
// The script's second flag word is actorState; the first is actorFlags. EditFlags keeps the same
// pairing through bState.
jint JNICALL Actor_GetActorFlags2(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? static_cast<jint>(a->actorState) : 0;
}
// The common body of the four set and clear natives: bState picks the word, bSet the direction. It
// returns the word as it stood before any change, and 0 without an actor, which is also what a
// word with no bits gives.
jint EditFlags(JNIEnv* env, jobject o, jint bits, bool bState, bool bSet)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return 0;
    uint32_t& word = bState ? a->actorState : a->actorFlags;
    // Read before the override is cancelled, so the answer still shows the override bit if it was
    // on.
    const jint old = static_cast<jint>(word);
    // The weapon override's bit is the actor's record of an override, whose
    // weapon only the override may hold: a script that clears it ends the
    // override (the weapon it made goes with it), and no script sets it
    // without one.
    if (bState && (static_cast<uint32_t>(bits) & ACTOR_STATE_WEAPONOVERRIDE)) {
        // word is a reference to actorState, so whatever the cancelling does to that field is kept
        // by the edit below, which works on the current value and not on old.
        if (!bSet) a->CancelOverrideWeapon();
        // Taken out for setting and clearing alike. A script that sets the override bit together
        // with 0x80 gets only 0x80 set.
        bits = static_cast<jint>(static_cast<uint32_t>(bits) & ~ACTOR_STATE_WEAPONOVERRIDE);
    }
    if (bSet)
        SetBits(word, bits);
    else
        ClearBits(word, bits);
    Mark(a);
    return old;
}
jint JNICALL Actor_SetActorFlags(JNIEnv* env, jobject o, jint bits) { return EditFlags(env, o, bits, false, true); }
jint JNICALL Actor_SetActorFlags2(JNIEnv* env, jobject o, jint bits) { return EditFlags(env, o, bits, true, true); }
jint JNICALL Actor_ClearActorFlags(JNIEnv* env, jobject o, jint bits) { return EditFlags(env, o, bits, false, false); }
jint JNICALL Actor_ClearActorFlags2(JNIEnv* env, jobject o, jint bits) { return EditFlags(env, o, bits, true, false); }
// The id is looked up from the clan's name. Both a missing actor and an actor without a clan give
// -1.
jint JNICALL Actor_GetActorClanId(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a && a->pClan ? static_cast<jint>(rpgClan_GetId(a->pClan->name)) : -1;
}
// Always answers a string: the error text without an actor, "None" without a clan, otherwise what
// gameString_Get gives for the clan's name.
jstring JNICALL Actor_GetActorClan(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return codexMain_NewString(env, "***ERR:ActorClan***");
    return codexMain_NewString(env, a->pClan ? gameString_Get(a->pClan->name) : "None");
}
jboolean JNICALL Actor_SetActorClan(JNIEnv* env, jobject o, jstring name)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    // No clan of the name leaves the actor's own: still a success.
    a->SetClanByName(Name(env, name).text);
    // The character pane shows the controlled actor's clan.
    if (a == GetCurrentControl()) cuiChar_Refresh(a);
    return JNI_TRUE;
}
jint JNICALL Actor_GetActorTeam(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->team : -1;
}
// The team is cut to its low byte before SetTeam gets it, so 257 arrives as 1. The answer is the
// team held before the call.
jint JNICALL Actor_SetActorTeam(JNIEnv* env, jobject o, jint team)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return -1;
    const jint old = a->team;
    a->SetTeam(static_cast<uint8_t>(team), 1);
    return old;
}
jint JNICALL Actor_GetActorOriTeam(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->originalTeam : -1;
}
// Works on originalTeam alone and leaves the current team to Actor_SetActorTeam.
jint JNICALL Actor_SetActorOriTeam(JNIEnv* env, jobject o, jint team)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return -1;
    const jint old = a->originalTeam;
    a->SetOriginalTeam(static_cast<uint8_t>(team), 1);
    return old;
}
// A clan's line names its beckoning template first, then its shape template.
jstring ClanTemplate(JNIEnv* env, jobject o, bool bShape, const char* none)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return codexMain_NewString(env, "***ERR:Actor***");
    if (!a->pClan) return codexMain_NewString(env, "***ERR:NoClan***");
    const GameTemplate* t = bShape ? a->pClan->pTemplateB : a->pClan->pTemplateA;
    return codexMain_NewString(env, t ? t->name : none);
}
jstring JNICALL Actor_GetActorClanBeckoningTemplate(JNIEnv* env, jobject o)
{
    return ClanTemplate(env, o, false, "***ERR:NoBeckoningTemplate***");
}
jstring JNICALL Actor_GetActorClanShapeTemplate(JNIEnv* env, jobject o)
{
    return ClanTemplate(env, o, true, "***ERR:NoShapeTemplate***");
}
// An actor without aura text gives an empty string, so the error text is kept for a missing actor.
jstring JNICALL Actor_GetActorAura(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    const char* text = a ? a->GetAuraText() : nullptr;
    return codexMain_NewString(env, a ? (text ? text : "") : "***ERR:ActorAura***");
}
void JNICALL Actor_SetActorAura(JNIEnv* env, jobject o, jstring text)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return;
    // Larger than a Name because an aura is free text; up to 255 characters are kept.
    char t[256];
    script_CopyString(env, text, t, sizeof t);
    a->SetAura(t);
}
// The range is checked on the full int before the cast to a byte; otherwise 256 would pass as aura
// 0.
void JNICALL Actor_SetActorPredefinedAura(JNIEnv* env, jobject o, jint id)
{
    GameActor* a = ActorOf(env, o);
    if (a && id >= 0 && id < NUM_AURAS) a->SetPredefinedAura(static_cast<uint8_t>(id));
}
jint JNICALL Actor_GetActorXPValue(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? static_cast<jint>(a->xpValue) : -1;
}
jint JNICALL Actor_SetActorXPValue(JNIEnv* env, jobject o, jint xp)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return -1;
    const jint old = static_cast<jint>(a->xpValue);
    a->xpValue = static_cast<uint32_t>(xp);
    return old;
}

// ---- health, speeds, stats and soaks ----

jfloat JNICALL Actor_GetActorHealth(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->health : -1.0f;
}
// Stores the value first and then, for a negative one, runs Kill with no killer. Returns the
// health from before, not what Kill may leave.
jfloat JNICALL Actor_SetActorHealth(JNIEnv* env, jobject o, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return -1.0f;
    const float old = a->health;
    a->health = v;
    if (v < 0.0f) a->Kill(nullptr, 0, 0, 0.0f, 0);
    return old;
}
jfloat JNICALL Actor_GetActorMaxHealth(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->maxHealth : -1.0f;
}
// Keeps health from standing above the maximum: with health 80 and a new maximum of 50, health
// drops to 50. Raising the maximum does not heal.
jfloat JNICALL Actor_SetActorMaxHealth(JNIEnv* env, jobject o, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return -1.0f;
    const float old = a->maxHealth;
    a->maxHealth = v;
    if (v == 0.0f) a->Kill(nullptr, 0, 0, 0.0f, 0);
    if (v < a->health) a->health = v;
    return old;
}
// For fields where a plain store is enough. Stats and soaks go through the actor's setters
// instead.
jfloat Swap(float& field, float v)
{
    const float old = field;
    field = v;
    return old;
}
jfloat JNICALL Actor_GetActorWalkSpeed(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->walkSpeed : -1.0f;
}
jfloat JNICALL Actor_SetActorWalkSpeed(JNIEnv* env, jobject o, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    return a ? Swap(a->walkSpeed, v) : -1.0f;
}
jfloat JNICALL Actor_GetActorRunSpeed(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->runSpeed : -1.0f;
}
jfloat JNICALL Actor_SetActorRunSpeed(JNIEnv* env, jobject o, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    return a ? Swap(a->runSpeed, v) : -1.0f;
}
// Reads the current stat; Actor_GetActorBaseStat reads the base one. A bad index and a missing
// actor both give -1.
jfloat JNICALL Actor_GetActorStat(JNIEnv* env, jobject o, jint i)
{
    GameActor* a = ActorOf(env, o);
    return a && StatIndex(i) ? a->stats[i] : -1.0f;
}
// Looks the foley mode up by name each time; a negative index means there is no such mode, and
// then nothing is played. The value returned in h is dropped, so the sound cannot be followed up
// from here.
void Voice(GameActor* a, const char* mode)
{
    const int m = gameFoley_FindMode(mode);
    uint32_t h = 0;
    if (m >= 0) a->PlayFoley(static_cast<uint32_t>(m), a, &h, 1);
}
// A lost or gained humanity is told: the controlled actor's loss in the
// message box, and a voice from an actor that can act.
void TellHumanity(GameActor* a, float old)
{
    // Read back from the actor after SetStat, so the message follows what was really stored and
    // not what the script asked for.
    const float now = a->stats[RPG_STAT_HUMANITY];
    if (now == old) return;
    if (now < old) {
        // The box pointer is tested because the output may not exist. Losses of other actors are
        // never printed here.
        if (a == GetCurrentControl() && cuiStatusBar_pOutput) {
            char args[128] = "";
            gameString_AppendArgument(args, sizeof args, 'P', a->GetName());
            // The formatted text goes in as an argument to "%s", so a percent sign in an actor's
            // name is not read as a format.
            UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Format("RPG_HUMANITYLOST", args));
        }
        // The new value picks the voice: a drop from 25 to 18 plays the low one, a drop from 60 to
        // 50 the ordinary loss.
        if (a->CanAct()) Voice(a, now < 20.0f ? "vox_lowhumanity" : "vox_losthumanity");
    } else if (a->CanAct()) {
        Voice(a, "vox_gainhumanity");
    }
}
// The old value is taken before SetStat, both as the answer and so that TellHumanity can compare.
// Only the humanity stat is announced.
jfloat JNICALL Actor_SetActorStat(JNIEnv* env, jobject o, jint i, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a || !StatIndex(i)) return -1.0f;
    const float old = a->stats[i];
    a->SetStat(i, v);
    if (i == RPG_STAT_HUMANITY) TellHumanity(a, old);
    return old;
}
jfloat JNICALL Actor_GetActorBaseStat(JNIEnv* env, jobject o, jint i)
{
    GameActor* a = ActorOf(env, o);
    return a && StatIndex(i) ? a->baseStats[i] : -1.0f;
}
// Changes the base through SetBaseStat and, unlike Actor_SetActorStat, tells nothing about
// humanity from here.
jfloat JNICALL Actor_SetActorBaseStat(JNIEnv* env, jobject o, jint i, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a || !StatIndex(i)) return -1.0f;
    const float old = a->baseStats[i];
    a->SetBaseStat(i, v, 0);
    return old;
}
jfloat JNICALL Actor_GetActorSoak(JNIEnv* env, jobject o, jint i)
{
    GameActor* a = ActorOf(env, o);
    return a && SoakIndex(i) ? a->soaks[i] : -1.0f;
}
// Goes through SetSoak and answers the soak held before the call; -1 means a bad index or no
// actor.
jfloat JNICALL Actor_SetActorSoak(JNIEnv* env, jobject o, jint i, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a || !SoakIndex(i)) return -1.0f;
    const float old = a->soaks[i];
    a->SetSoak(i, v);
    return old;
}
jfloat JNICALL Actor_GetActorBaseSoak(JNIEnv* env, jobject o, jint i)
{
    GameActor* a = ActorOf(env, o);
    return a && SoakIndex(i) ? a->baseSoaks[i] : -1.0f;
}
jfloat JNICALL Actor_SetActorBaseSoak(JNIEnv* env, jobject o, jint i, jfloat v)
{
    GameActor* a = ActorOf(env, o);
    if (!a || !SoakIndex(i)) return -1.0f;
    const float old = a->baseSoaks[i];
    a->SetBaseSoak(i, v);
    return old;
}
// source is a GUID; one that finds nothing is passed on as null and does not stop the damage. True
// means that Damage was called, not that health was lost.
jboolean JNICALL Actor_DamageActor(JNIEnv* env, jobject o, jfloat amount, jint type, jint source)
{
    GameActor* a = ActorOf(env, o);
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!a || !(amount > 0.0f) || !SoakIndex(type)) return JNI_FALSE;
    a->Damage(ThingOfGuid(source), DAMAGEKIND_OTHER, static_cast<uint32_t>(type), amount, 0, 0);
    return JNI_TRUE;
}
jboolean JNICALL Actor_HealActor(JNIEnv* env, jobject o, jfloat amount)
{
    GameActor* a = ActorOf(env, o);
    if (!a || !(amount > 0.0f)) return JNI_FALSE;
    a->Heal(amount);
    return JNI_TRUE;
}
// True only says that the actor was found and Revive was called.
jboolean JNICALL Actor_ReviveActor(JNIEnv* env, jobject o, jfloat health, jfloat blood)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->Revive(health, blood, 0, 1);
    return JNI_TRUE;
}

// ---- actions and animation ----

jboolean JNICALL Actor_CancelActorAction(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->CancelAction(1, 0);
    return JNI_TRUE;
}
// True unless the same feed already runs (a refused or busy one counts).
jboolean JNICALL Actor_Feed(JNIEnv* env, jobject o, jint victim)
{
    GameActor* a = ActorOf(env, o);
    GameActor* v = ActorOfGuid(victim);
    if (!a || !v) return JNI_FALSE;
    return a->ActionFeed(v, 0) != ACTION_RESULT_NONE ? JNI_TRUE : JNI_FALSE;
}
void JNICALL Actor_StopFeeding(JNIEnv* env, jobject o)
{
    if (GameActor* a = ActorOf(env, o)) a->StopFeeding(0);
}
// Sends a living actor to a point on walkable floor. It fails for a dead actor, a bad array, a
// point without a floor surface, or a surface whose group lacks the walkable flag.
jboolean JNICALL Actor_SendActorToPos(JNIEnv* env, jobject o, jfloatArray point, jfloat speed)
{
    GameActor* a = ActorOf(env, o);
    Vector3 p;
    if (!a || !(a->health > 0.0f) || !GetVec(env, point, &p)) return JNI_FALSE;
    // A speed of 0 asks for the default of 150, and the sign of any other is dropped: -200 moves
    // at 200.
    const float s = speed == 0.0f ? 150.0f : std::fabs(speed);
    Vector3 floor;
    // The search starts from the actor's present floor and sector. The floor point it returns is
    // not used; the actor is sent to the script's own point together with the surface found.
    GameSurface* surface = simCollision_FindFloorSurface(p, a->pFloor, a->GetSector(), 0.0f, &floor);
    if (!surface || !surface->pGroup || !(surface->pGroup->flags & SURFACE_WALKABLE)) return JNI_FALSE;
    return a->SendToPos(p, surface, s) ? JNI_TRUE : JNI_FALSE;
}
jint JNICALL Actor_PlayActorFoleyMode(JNIEnv* env, jobject o, jint mode)
{
    return script_PlayFoleyMode(ActorOf(env, o), mode);
}
jint JNICALL Actor_PlayActorMotionSetMode(JNIEnv* env, jobject o, jint id, jboolean base, jfloat speed)
{
    return script_PlayMotion(ActorOf(env, o), id, base, speed);
}
// Shares script_StopMotion with Actor_StopActorAction; the flag is what separates stopping the
// motion from stopping the action.
void JNICALL Actor_StopActorMotion(JNIEnv* env, jobject o) { script_StopMotion(ActorOf(env, o), false); }
void JNICALL Actor_StopActorAction(JNIEnv* env, jobject o) { script_StopMotion(ActorOf(env, o), true); }
// Counts only a started action as success; every other result is false. Actor_Feed does not use it
// and judges by another rule.
jboolean Started(uint32_t result) { return result == ACTION_RESULT_STARTED ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL Actor_ActorStill(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? Started(a->ActionStill()) : JNI_FALSE;
}
// The target may be any thing, not just an actor, but it must exist. attackIndex and flags are
// passed on unchecked.
jboolean JNICALL Actor_ActorActionAttack(JNIEnv* env, jobject o, jint target, jint attackIndex, jint flags)
{
    GameActor* a = ActorOf(env, o);
    GameThing* t = ThingOfGuid(target);
    return a && t ? Started(a->ActionAttack(t, static_cast<uint32_t>(attackIndex), static_cast<uint32_t>(flags)))
                  : JNI_FALSE;
}
jboolean JNICALL Actor_ActorActionActivate(JNIEnv* env, jobject o, jint target, jint flags)
{
    GameActor* a = ActorOf(env, o);
    GameThing* t = ThingOfGuid(target);
    return a && t ? Started(a->ActionActivate(t, static_cast<uint32_t>(flags))) : JNI_FALSE;
}
// The target must pass IsItem before the cast to GameItem; anything else is refused without
// reaching the actor.
jboolean JNICALL Actor_ActorActionPickup(JNIEnv* env, jobject o, jint target, jint flags)
{
    GameActor* a = ActorOf(env, o);
    GameThing* t = ThingOfGuid(target);
    if (!a || !t || !t->IsItem()) return JNI_FALSE;
    return Started(a->ActionPickup(static_cast<GameItem*>(t), static_cast<uint32_t>(flags)));
}
// Needs an actor as its target, so the GUID goes through ActorOfGuid and a thing of another kind
// is refused.
jboolean JNICALL Actor_ActorActionUnstake(JNIEnv* env, jobject o, jint target)
{
    GameActor* a = ActorOf(env, o);
    GameActor* t = ActorOfGuid(target);
    return a && t ? Started(a->ActionUnstake(t)) : JNI_FALSE;
}
// A script's cast only goes at what is in reach; whether it starts is the
// casting rules' to say, and the answer is true once the actor knows it.
jboolean JNICALL Actor_ActorActionCast(JNIEnv* env, jobject o, jint target, jstring name)
{
    GameActor* a = ActorOf(env, o);
    // A missing actor leaves d null as well, so the one test below covers both cases.
    RpgDisciplineInstance* d = a ? a->FindDiscipline(Name(env, name).text) : nullptr;
    if (!d) return JNI_FALSE;
    // A target GUID that is not an actor is handed over as null and does not fail the call.
    a->ActionCast(ActorOfGuid(target), nullptr, d, ACTION_FLAG_ONLYINREACH, nullptr);
    return JNI_TRUE;
}
jboolean JNICALL Actor_ActorActionCastPos(JNIEnv* env, jobject o, jfloatArray pos, jstring name)
{
    GameActor* a = ActorOf(env, o);
    RpgDisciplineInstance* d = a ? a->FindDiscipline(Name(env, name).text) : nullptr;
    Vector3 point;
    if (!d || !GetVec(env, pos, &point)) return JNI_FALSE;
    // Here the target is null and the point is given, the reverse of Actor_ActorActionCast. point
    // is a local, valid only until this function returns.
    a->ActionCast(nullptr, &point, d, ACTION_FLAG_ONLYINREACH, nullptr);
    return JNI_TRUE;
}

// ---- frenzy, restraint, shape, equipment and inventory ----

jboolean AddFrenzy(JNIEnv* env, jobject o, float value)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->AddEffectByValue("ef_increasefrenzy", 0, value, 0, 0, 0, 0.0f);
    return JNI_TRUE;
}
jboolean JNICALL Actor_ActorFrenzy(JNIEnv* env, jobject o) { return AddFrenzy(env, o, 100.0f); }
jboolean JNICALL Actor_ActorUnfrenzy(JNIEnv* env, jobject o) { return AddFrenzy(env, o, -99.0f); }
jboolean JNICALL Actor_IsActorRestrained(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a && (a->actorState & ACTOR_STATE_RESTRAINED) ? JNI_TRUE : JNI_FALSE;
}
// True means that the actor was found, not that it is now restrained; Actor_IsActorRestrained
// reads the state itself.
jboolean JNICALL Actor_ActorRestrain(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->Restrain();
    return JNI_TRUE;
}
jboolean JNICALL Actor_ActorUnrestrain(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->Unrestrain();
    return JNI_TRUE;
}
jboolean JNICALL Actor_ActorShapeShift(JNIEnv* env, jobject o, jstring name, jint flags)
{
    GameActor* a = ActorOf(env, o);
    const Name n(env, name);
    // The template is looked up first, so an empty or unknown name fails before the actor is
    // touched.
    if (!a || !n.text[0] || !gameutilTemplate_Find(n.text)) return JNI_FALSE;
    return a->ShapeShift(n.text, static_cast<uint32_t>(flags), 0) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Actor_ActorEndShapeShift(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    // Only a positive result counts, so zero and negative results both read as false.
    return a && a->EndShapeShift() > 0 ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Actor_IsActorShapeShifted(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a && a->pShapeShift ? JNI_TRUE : JNI_FALSE;
}
// Makes a weapon from the named template and hands it to the actor as its override. Once the thing
// exists, every failing path must delete it, since nothing else holds it yet.
jboolean JNICALL Actor_OverrideActorWeapon(JNIEnv* env, jobject o, jstring name, jboolean hideShield,
                                           jboolean hideFists)
{
    GameActor* a = ActorOf(env, o);
    const Name n(env, name);
    GameTemplate* t = a && n.text[0] ? gameutilTemplate_Find(n.text) : nullptr;
    // The null tests chain: without an actor or a name there is no template, and without a
    // template nothing is made. A non-null made therefore proves that a is valid below.
    GameThing* made = t ? gameThing_CreateFromTemplate(t) : nullptr;
    if (!made) return JNI_FALSE;
    // Any template can be named by the script, so the kind is checked on the thing made, before
    // the cast to GameWeapon.
    if (!made->IsWeapon()) {
        made->Delete();
        return JNI_FALSE;
    }
    // A running override keeps its weapon: the new one would be shown by
    // nothing and kept by no one.
    if (a->actorState & ACTOR_STATE_WEAPONOVERRIDE) {
        made->Delete();
        return JNI_FALSE;
    }
    GameWeapon* w = static_cast<GameWeapon*>(made);
    // The owner is set before the weapon is handed over, so OverrideWeapon already finds it owned.
    w->pOwner = a;
    a->OverrideWeapon(w, hideShield ? 1 : 0, hideFists ? 1 : 0);
    return JNI_TRUE;
}
// True for any actor found, whether or not an override was running.
jboolean JNICALL Actor_CancelOverrideActorWeapon(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    if (!a) return JNI_FALSE;
    a->CancelOverrideWeapon();
    return JNI_TRUE;
}
void JNICALL Actor_SetActorNoItemArmor(JNIEnv* env, jobject o, jstring name)
{
    GameActor* a = ActorOf(env, o);
    if (a) a->SetArmorSkin(Name(env, name).text);
}
// The armour, weapon and shield show as parts 0, 1 and 2 of the actor's model.
void ShowPart(JNIEnv* env, jobject o, uint32_t slot, jboolean bShow)
{
    GameActor* a = ActorOf(env, o);
    RenderModelInstance* part = a && a->pRenderModel ? a->pRenderModel->apSubModels[slot] : nullptr;
    if (!part) return;
    if (bShow) part->flags &= ~RENDERINSTANCE_HIDDEN;
    else part->flags |= RENDERINSTANCE_HIDDEN;
}
void JNICALL Actor_EnableActorArmor(JNIEnv* env, jobject o, jboolean b) { ShowPart(env, o, 0, b); }
void JNICALL Actor_EnableActorWeapon(JNIEnv* env, jobject o, jboolean b) { ShowPart(env, o, 1, b); }
void JNICALL Actor_EnableActorShield(JNIEnv* env, jobject o, jboolean b) { ShowPart(env, o, 2, b); }
// 0 means either no actor or an empty inventory. Only the first item is given here.
jint JNICALL Actor_GetActorFirstInventoryItem(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? GuidOrZero(a->pInventory) : 0;
}
jint JNICALL Actor_GetActorHeldItem(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? GuidOrZero(a->pHandItem) : 0;
}
jboolean JNICALL Actor_DestroyActorHeldItem(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    // Kept in a local because ClearHeldItem comes before Destroy: the actor lets go first, so it
    // is not left holding an item that is being destroyed.
    GameItem* held = a ? a->pHandItem : nullptr;
    if (!held) return JNI_FALSE;
    a->ClearHeldItem();
    held->Destroy(0);
    return JNI_TRUE;
}
jboolean JNICALL Actor_AddToActorInventory(JNIEnv* env, jobject o, jint item)
{
    GameActor* a = ActorOf(env, o);
    GameThing* t = ThingOfGuid(item);
    // Compares the type value itself, where Actor_ActorActionPickup asks IsItem; the two tests are
    // not interchangeable.
    if (!a || !t || t->GetType() != THING_TYPE_ITEM) return JNI_FALSE;
    return a->AddToInventory(static_cast<GameItem*>(t), 0) ? JNI_TRUE : JNI_FALSE;
}

// ---- disciplines ----

RpgDisciplineInstance* DisciplineOf(GameActor* a, const char* name)
{
    for (RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext)
        if (d->pEntry && stdString_CompareNoCase(d->pEntry->name, name) == 0) return d;
    return nullptr;
}
jint JNICALL Actor_GetActorDisciplineLevel(JNIEnv* env, jobject o, jstring name)
{
    GameActor* a = ActorOf(env, o);
    RpgDisciplineInstance* d = a ? DisciplineOf(a, Name(env, name).text) : nullptr;
    // Missing gives -2 because -1 is a level that Actor_SetActorDisciplineLevel accepts.
    return d ? d->level : -2;
}
// Gives the actor the discipline if it lacks it, sets the level, then checks that it took. A
// network client is refused, as are an empty name and levels outside -1 to 4.
jboolean JNICALL Actor_SetActorDisciplineLevel(JNIEnv* env, jobject o, jstring name, jint level)
{
    GameActor* a = ActorOf(env, o);
    const Name n(env, name);
    if (!a || netGame.IsClient() || level < -1 || level > 4 || !n.text[0]) return JNI_FALSE;
    if (!DisciplineOf(a, n.text) && !a->AddDiscipline(n.text, 0)) return JNI_FALSE;
    a->SetDisciplineLevel(n.text, level, 0);
    // Looked up again after the change, because the discipline may have just been added and the
    // stored level is the only proof of success used here. If it differs from the one asked for,
    // the answer is false and no player is told.
    RpgDisciplineInstance* d = DisciplineOf(a, n.text);
    if (!d || d->level != level) return JNI_FALSE;
    // A network player's character: its machine is told of the discipline.
    if (netGame.IsServer() && d->pEntry) {
        // Starts at slot 1, so slot 0 is never sent a message. A slot must be connected as well as
        // hold this actor.
        for (uint32_t slot = 1; slot < static_cast<uint32_t>(NETGAME_MAXPLAYERS); ++slot)
            if (netGame.aPlayers[slot].IsConnected() && netGame.aPlayers[slot].pActor == a)
                netGame.SendDisciplines(d->pEntry->name, d->level, slot);
    }
    return JNI_TRUE;
}
jboolean JNICALL Actor_SetActorDisciplineSlot(JNIEnv* env, jobject o, jstring name, jint slot)
{
    GameActor* a = ActorOf(env, o);
    // Slots run from 0 to 5, with -1 also allowed; stored unsigned, -1 becomes 0xFFFFFFFF. Clients
    // are refused here too.
    if (!a || netGame.IsClient() || slot < -1 || slot > 5) return JNI_FALSE;
    RpgDisciplineInstance* d = DisciplineOf(a, Name(env, name).text);
    if (!d) return JNI_FALSE;
    d->slot = static_cast<uint32_t>(slot);
    return JNI_TRUE;
}

// ---- effects ----

jint IdOf(const RpgEffectInstance* e) { return e && e->IsLive() ? static_cast<jint>(e->id) : 0; }

// Filters out effects that are still listed but not live, so the getters built on it never read
// one of those. Null covers a missing actor, an unknown id and a dead effect.
RpgEffectInstance* EffectById(JNIEnv* env, jobject o, jint id)
{
    GameActor* a = ActorOf(env, o);
    RpgEffectInstance* e = a ? a->FindEffect(static_cast<uint32_t>(id)) : nullptr;
    return e && e->IsLive() ? e : nullptr;
}
// The twin of EffectById for the natives ending in _2, which take a name where the first form
// takes an id.
RpgEffectInstance* EffectByName(JNIEnv* env, jobject o, jstring name)
{
    GameActor* a = ActorOf(env, o);
    RpgEffectInstance* e = a ? a->FindEffectByName(Name(env, name).text) : nullptr;
    return e && e->IsLive() ? e : nullptr;
}
jint JNICALL Actor_FindActorEffect(JNIEnv* env, jobject o, jint id) { return IdOf(EffectById(env, o, id)); }
jint JNICALL Actor_FindActorEffect_2(JNIEnv* env, jobject o, jstring name) { return IdOf(EffectByName(env, o, name)); }
jint JNICALL Actor_FindActorEffect_3(JNIEnv* env, jobject o, jint type, jint index)
{
    GameActor* a = ActorOf(env, o);
    return a ? IdOf(a->FindEffectByType(static_cast<uint32_t>(type), static_cast<uint32_t>(index))) : 0;
}
// source is passed on as a bare number and not looked up here. A missing actor or an empty name
// gives 0 without calling the actor.
jint JNICALL Actor_AddActorEffectByLevel(JNIEnv* env, jobject o, jstring name, jint duration, jint level, jint source,
                                         jint flags, jint intParam, jfloat floatParam)
{
    GameActor* a = ActorOf(env, o);
    const Name n(env, name);
    if (!a || !n.text[0]) return 0;
    return static_cast<jint>(a->AddEffectByLevel(n.text, static_cast<uint32_t>(duration), level,
                                                 static_cast<uint32_t>(source), static_cast<uint32_t>(flags), intParam,
                                                 floatParam));
}
// Differs from Actor_AddActorEffectByLevel only in passing a float value where that one passes a
// level.
jint JNICALL Actor_AddActorEffectByValue(JNIEnv* env, jobject o, jstring name, jint duration, jfloat value, jint source,
                                         jint flags, jint intParam, jfloat floatParam)
{
    GameActor* a = ActorOf(env, o);
    const Name n(env, name);
    if (!a || !n.text[0]) return 0;
    return static_cast<jint>(a->AddEffectByValue(n.text, static_cast<uint32_t>(duration), value,
                                                 static_cast<uint32_t>(source), static_cast<uint32_t>(flags), intParam,
                                                 floatParam));
}
jboolean JNICALL Actor_RemoveActorEffect(JNIEnv* env, jobject o, jint id)
{
    GameActor* a = ActorOf(env, o);
    return a && a->RemoveEffect(static_cast<uint32_t>(id), 1) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Actor_RemoveActorEffect_2(JNIEnv* env, jobject o, jstring name)
{
    GameActor* a = ActorOf(env, o);
    return a && a->RemoveEffectByName(Name(env, name).text) ? JNI_TRUE : JNI_FALSE;
}
// -2 stands for no live effect, as it stands for a missing discipline in
// Actor_GetActorDisciplineLevel.
jint JNICALL Actor_GetActorEffectLevel(JNIEnv* env, jobject o, jint id)
{
    RpgEffectInstance* e = EffectById(env, o, id);
    return e ? e->level : -2;
}
jint JNICALL Actor_GetActorEffectLevel_2(JNIEnv* env, jobject o, jstring name)
{
    RpgEffectInstance* e = EffectByName(env, o, name);
    return e ? e->level : -2;
}
jfloat JNICALL Actor_GetActorEffectValue(JNIEnv* env, jobject o, jint id)
{
    RpgEffectInstance* e = EffectById(env, o, id);
    return e ? e->value : -2.0f;
}
jfloat JNICALL Actor_GetActorEffectValue_2(JNIEnv* env, jobject o, jstring name)
{
    RpgEffectInstance* e = EffectByName(env, o, name);
    return e ? e->value : -2.0f;
}
// Parameters use -9999999 for no live effect, since small negative numbers may be real parameters.
jint JNICALL Actor_GetActorEffectIntParam(JNIEnv* env, jobject o, jint id)
{
    RpgEffectInstance* e = EffectById(env, o, id);
    return e ? e->intParam : -9999999;
}
jint JNICALL Actor_GetActorEffectIntParam_2(JNIEnv* env, jobject o, jstring name)
{
    RpgEffectInstance* e = EffectByName(env, o, name);
    return e ? e->intParam : -9999999;
}
jfloat JNICALL Actor_GetActorEffectFloatParam(JNIEnv* env, jobject o, jint id)
{
    RpgEffectInstance* e = EffectById(env, o, id);
    return e ? e->floatParam : -9999999.0f;
}
jfloat JNICALL Actor_GetActorEffectFloatParam_2(JNIEnv* env, jobject o, jstring name)
{
    RpgEffectInstance* e = EffectByName(env, o, name);
    return e ? e->floatParam : -9999999.0f;
}
// ms goes over as unsigned, so a negative number from a script becomes a very large one. extend is
// reduced to 1 or 0.
jboolean JNICALL Actor_ExpandActorEffect(JNIEnv* env, jobject o, jint id, jint ms, jboolean extend)
{
    GameActor* a = ActorOf(env, o);
    return a && a->ExpandEffect(static_cast<uint32_t>(id), static_cast<uint32_t>(ms), extend ? 1 : 0) ? JNI_TRUE
                                                                                                       : JNI_FALSE;
}
jboolean JNICALL Actor_ExpandActorEffect_2(JNIEnv* env, jobject o, jstring name, jint ms, jboolean extend)
{
    GameActor* a = ActorOf(env, o);
    return a && a->ExpandEffectByName(Name(env, name).text, static_cast<uint32_t>(ms), extend ? 1 : 0) ? JNI_TRUE
                                                                                                        : JNI_FALSE;
}
// Without an actor the answer is 0, which a script cannot tell from effects that add up to
// nothing.
jfloat JNICALL Actor_ComputeActorEffectsValue(JNIEnv* env, jobject o, jint type, jint index)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->ComputeEffectsValue(static_cast<uint32_t>(type), static_cast<uint32_t>(index)) : 0.0f;
}

// ---- AI ----

AIState* AIOf(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    return a ? a->pAIState : nullptr;
}
// The AI target when it is an actor or player in the actor's world, else 0.
jint TargetOf(const GameActor* a, const AIState* s)
{
    GameThing* t = gameThing_FindByGUID(s->target);
    // The target's own world is tested first because two things in no world would compare equal,
    // null with null, and pass as sharing one.
    return t && t->IsActor() && t->GetWorld() && t->GetWorld() == a->GetWorld() ? static_cast<jint>(t->GetGUID()) : 0;
}
jint JNICALL Actor_AIGetTarget(JNIEnv* env, jobject o)
{
    GameActor* a = ActorOf(env, o);
    AIState* s = a ? a->pAIState : nullptr;
    // -1 means there is no AI to ask, while 0 means the AI has no usable target.
    return s ? TargetOf(a, s) : -1;
}
jboolean JNICALL Actor_AISetTarget(JNIEnv* env, jobject o, jint guid)
{
    AIState* s = AIOf(env, o);
    GameActor* t = ActorOfGuid(guid);
    if (!s || !t) return JNI_FALSE;
    // The target is set before the mode, so the AI already has its enemy when it is switched to
    // AIMODE_ENEMY. True says that both calls were made, not which mode resulted.
    s->SetTarget(t, 0);
    s->SetMode(AIMODE_ENEMY, 0);
    return JNI_TRUE;
}
jint JNICALL Actor_AIGetMode(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    return s ? static_cast<jint>(s->mode) : -1;
}
jboolean JNICALL Actor_AIIsModeLocked(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    return s && (s->flags & AISTATE_LOCKED) ? JNI_TRUE : JNI_FALSE;
}
// Whether the mode was locked before; an actor without AI answers true.
jboolean LockMode(JNIEnv* env, jobject o, bool bLock)
{
    AIState* s = AIOf(env, o);
    if (!s) return JNI_TRUE;
    const bool was = (s->flags & AISTATE_LOCKED) != 0;
    if (bLock) s->flags |= AISTATE_LOCKED;
    else s->flags &= ~AISTATE_LOCKED;
    return was ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Actor_AILockMode(JNIEnv* env, jobject o) { return LockMode(env, o, true); }
jboolean JNICALL Actor_AIUnlockMode(JNIEnv* env, jobject o) { return LockMode(env, o, false); }
jboolean JNICALL Actor_AIIsFrenzied(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    return s && s->mode == AIMODE_FRENZIED ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Actor_AIIsPossessed(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    return s && (s->flags & AISTATE_POSSESSED) ? JNI_TRUE : JNI_FALSE;
}
// In the mode: the AI target (the threat, the mesmerizer, the possessed); else 0.
jint InMode(JNIEnv* env, jobject o, uint32_t mode)
{
    GameActor* a = ActorOf(env, o);
    AIState* s = a ? a->pAIState : nullptr;
    if (!s) return -1;
    return s->mode == mode ? TargetOf(a, s) : 0;
}
jint JNICALL Actor_AIIsAfraid(JNIEnv* env, jobject o) { return InMode(env, o, AIMODE_AFRAID); }
jint JNICALL Actor_AIIsDazed(JNIEnv* env, jobject o) { return InMode(env, o, AIMODE_DAZED); }
jint JNICALL Actor_AIIsMesmerized(JNIEnv* env, jobject o) { return InMode(env, o, AIMODE_MESMERIZED); }
jint JNICALL Actor_AIIsPossessing(JNIEnv* env, jobject o) { return InMode(env, o, AIMODE_POSSESSING); }
jint JNICALL Actor_AIIsPet(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    if (!s) return -1;
    // The master's GUID is returned as stored, without the existence and world checks that
    // TargetOf makes.
    return (s->flags & AISTATE_PET) ? static_cast<jint>(s->master) : 0;
}
jint JNICALL Actor_AIGetNumPets(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    if (!s) return -1;
    // The pet list may not exist; that counts as no pets, whereas -1 means no AI.
    return s->pPets ? static_cast<jint>(s->pPets->Count()) : 0;
}
jint JNICALL Actor_AIGetMindFlags(JNIEnv* env, jobject o)
{
    AIState* s = AIOf(env, o);
    // -1 has every bit set, so a script should compare with -1 before it tests single flags. An AI
    // state without a class gives it too.
    return s && s->pClass ? static_cast<jint>(s->pClass->mindFlags) : -1;
}

// ---- player natives ----

GamePlayer* PlayerOf(JNIEnv* env, jobject o) { return static_cast<GamePlayer*>(script_PlayerOf(env, o)); }

jstring JNICALL Player_GetPlayerName(JNIEnv* env, jobject o)
{
    GamePlayer* p = PlayerOf(env, o);
    return codexMain_NewString(env, p ? p->playerName : "***ERR:PlayerName***");
}
jboolean JNICALL Player_SetPlayerName(JNIEnv* env, jobject o, jstring name)
{
    GamePlayer* p = PlayerOf(env, o);
    if (!p) return JNI_FALSE;
    // Written straight into the player's own buffer and cut to its size; a null string leaves the
    // name empty. The pane is refreshed afterwards so that it shows the new text.
    script_CopyString(env, name, p->playerName, sizeof p->playerName);
    // The character pane shows the current player's name.
    if (p == rpgParty.pCurrent) cuiChar_Refresh(p);
    return JNI_TRUE;
}
jboolean JNICALL Player_AwardPlayerExperience(JNIEnv* env, jobject o, jint amount)
{
    GamePlayer* p = PlayerOf(env, o);
    if (!p) return JNI_FALSE;
    // Widened to 64 bits first, because the lowest int has no positive counterpart in 32. A
    // negative amount counts by its size: -50 awards 50, and -2147483648 is capped at 2147483647.
    const int64_t magnitude = std::abs(static_cast<int64_t>(amount));
    p->AwardExperience(static_cast<int32_t>(magnitude > 0x7FFFFFFF ? 0x7FFFFFFF : magnitude));
    return JNI_TRUE;
}
// The player's level in a discipline group, by the group's place in the table.
static_assert(PLAYER_NUMGROUPS == DISCIPLINE_MAXGROUPS, "a level for every group slot");
// Returns a pointer into the player's level array so that the getter and setter share one lookup.
// Null covers no player, no group table, an unknown group and an index beyond the array.
uint8_t* GroupLevelOf(JNIEnv* env, jobject o, jstring name)
{
    GamePlayer* p = PlayerOf(env, o);
    if (!p || !rpgDiscipline_pGroups) return nullptr;
    const int32_t i = rpgDiscipline_pGroups->FindIndex(Name(env, name).text);
    return i >= 0 && static_cast<uint32_t>(i) < PLAYER_NUMGROUPS ? &p->aGroupLevels[i] : nullptr;
}
jint JNICALL Player_GetPlayerGroupLevel(JNIEnv* env, jobject o, jstring name)
{
    const uint8_t* level = GroupLevelOf(env, o, name);
    return level ? *level : -1;
}
// Only the low byte is kept, so 300 is stored as 44. The old level is returned, and -1 means that
// nothing was written.
jint JNICALL Player_SetPlayerGroupLevel(JNIEnv* env, jobject o, jstring name, jint value)
{
    uint8_t* level = GroupLevelOf(env, o, name);
    if (!level) return -1;
    const jint old = *level;
    *level = static_cast<uint8_t>(value & 0xFF);
    return old;
}
jint JNICALL Player_GetNumPartyPlayers(JNIEnv*, jobject) { return static_cast<jint>(rpgParty.numMembers); }
jint JNICALL Player_GetPartyPlayer(JNIEnv*, jobject, jint i)
{
    // Bounded by the member count and by the array size, so the read stays inside aMembers
    // whatever the count says.
    if (i < 0 || static_cast<uint32_t>(i) >= rpgParty.numMembers || static_cast<uint32_t>(i) >= MAX_PARTY_SIZE) return 0;
    return GuidOrZero(rpgParty.aMembers[i]);
}
// Takes no player object; it answers with the controlled actor's GUID, or 0 when nothing is
// controlled.
jint JNICALL Player_GetCurrentPlayer(JNIEnv*, jobject) { return GuidOrZero(GetCurrentControl()); }
jboolean JNICALL Player_SetCurrentPlayer(JNIEnv* env, jobject o)
{
    GamePlayer* p = PlayerOf(env, o);
    return p && rpgParty.SetCurrentPlayer(p) ? JNI_TRUE : JNI_FALSE;
}
// Refuses a player already in the party, so a repeated call answers false and changes nothing. The
// selected bit is set only once Add has succeeded.
jboolean JNICALL Player_AddToParty(JNIEnv* env, jobject o)
{
    GamePlayer* p = PlayerOf(env, o);
    if (!p || rpgParty.InParty(p) || !rpgParty.Add(p)) return JNI_FALSE;
    p->actorState |= ACTOR_STATE_SELECTED;
    return JNI_TRUE;
}
jboolean JNICALL Player_RemoveFromParty(JNIEnv* env, jobject o)
{
    GamePlayer* p = PlayerOf(env, o);
    return p && rpgParty.Remove(p, 0) ? JNI_TRUE : JNI_FALSE;
}
// Judged by the local player's state: zero means no network game, and the three natives below then
// answer 0.
bool InNetworkGame() { return netGame.Local().state != 0; }
jint JNICALL Player_GetMaxMPPlayers(JNIEnv*, jobject) { return InNetworkGame() ? NETGAME_MAXPLAYERS : 0; }
// Counts connected slots, which need not be adjacent. With slots 0 and 2 connected the count is 2
// while slot 1 is empty, so a script should walk up to Player_GetMaxMPPlayers and not up to this
// count.
jint JNICALL Player_GetNumMPPlayers(JNIEnv*, jobject)
{
    if (!InNetworkGame()) return 0;
    jint n = 0;
    for (const NetPlayer& p : netGame.aPlayers) n += p.IsConnected() ? 1 : 0;
    return n;
}
jint JNICALL Player_GetMPPlayer(JNIEnv*, jobject, jint slot)
{
    if (!InNetworkGame() || slot < 0 || slot >= NETGAME_MAXPLAYERS) return 0;
    const NetPlayer& p = netGame.aPlayers[slot];
    // A connected player whose actor is missing or not yet in a world gives 0, though
    // Player_GetNumMPPlayers still counts that player.
    return p.IsConnected() && p.pActor && p.pActor->GetWorld() ? GuidOrZero(p.pActor) : 0;
}
// Checks only that the thing is a player; membership of the party is not tested here.
GamePlayer* PartyPlayerOfGuid(jint guid)
{
    GameThing* t = ThingOfGuid(guid);
    return t && t->IsPlayer() ? static_cast<GamePlayer*>(t) : nullptr;
}
// The GUID must name an actor, but only a player is passed on as the one to move with; for another
// actor Teleport gets null. The last argument, 0 here and 1 in Player_TeleportPartyToConversation,
// separates the two kinds of destination.
jboolean JNICALL Player_TeleportPartyToEntrance(JNIEnv*, jobject, jint guid, jint entrance)
{
    if (!ActorOfGuid(guid)) return JNI_FALSE;
    return rpgParty.Teleport(static_cast<uint32_t>(entrance), PartyPlayerOfGuid(guid), 0) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Player_TeleportPartyToConversation(JNIEnv*, jobject, jint guid, jint start)
{
    GameActor* a = ActorOfGuid(guid);
    if (!a || !a->GetWorld()) return JNI_FALSE;
    // Another player's actor on the host is moved alone, to the start point of its world.
    if (netGame.IsServer()) {
        // Looks for the connected slot that holds this actor. Once one matches, the function
        // returns from inside the loop, so the party is not moved as well, even when the teleport
        // fails.
        for (uint32_t slot = 1; slot < NETGAME_MAXPLAYERS; ++slot) {
            if (netGame.aPlayers[slot].pActor != a || !netGame.aPlayers[slot].IsConnected()) continue;
            const GameStartPoint* s = a->GetWorld()->FindStartPoint(static_cast<uint32_t>(start), 1, 1);
            // A start point outside any sector is refused, because the placement needs a sector as
            // well as a matrix.
            if (!s || !s->pInSector) return JNI_FALSE;
            GamePlacement placement{};
            placement.pSector = s->pInSector;
            placement.matrix = s->matrix;
            return a->TeleportTo(a->GetWorld(), placement) ? JNI_TRUE : JNI_FALSE;
        }
    }
    return rpgParty.Teleport(static_cast<uint32_t>(start), PartyPlayerOfGuid(guid), 1) ? JNI_TRUE : JNI_FALSE;
}
void JNICALL Player_AwardPartyExperience(JNIEnv*, jobject, jint amount)
{
    // The same folding as in Player_AwardPlayerExperience: the sign is dropped and the size capped
    // to fit 32 bits.
    const int64_t magnitude = std::abs(static_cast<int64_t>(amount));
    rpgParty_AwardPartyExperience(nullptr, static_cast<int32_t>(magnitude > 0x7FFFFFFF ? 0x7FFFFFFF : magnitude));
}
RpgDisciplineInstance* PlayerDisciplineOf(JNIEnv* env, jobject o, jstring name)
{
    GamePlayer* p = PlayerOf(env, o);
    return p ? p->FindDiscipline(Name(env, name).text) : nullptr;
}
jboolean JNICALL Player_GetPlayerDisciplineState(JNIEnv* env, jobject o, jstring name)
{
    const RpgDisciplineInstance* d = PlayerDisciplineOf(env, o, name);
    // timer is read as a switch: any value but zero means on. A player without the discipline
    // reads as off.
    return d && d->timer ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Player_SetPlayerDisciplineState(JNIEnv* env, jobject o, jstring name, jboolean on)
{
    RpgDisciplineInstance* d = PlayerDisciplineOf(env, o, name);
    if (!d) return JNI_FALSE;
    const bool was = d->timer != 0;
    // Switching on stores 1 over whatever timer held. The answer is the earlier state, and false
    // also when the discipline is missing.
    d->timer = on ? 1 : 0;
    return was ? JNI_TRUE : JNI_FALSE;
}
// Reads from the player's current discipline, so the answer changes with the selection. Without
// one, or with a level outside the table, it is -1.
jint JNICALL Player_GetPlayerDisciplineReloadTime(JNIEnv* env, jobject o, jint level)
{
    GamePlayer* p = PlayerOf(env, o);
    if (!p || !p->pCurDiscipline || !p->pCurDiscipline->pEntry || level < 0 || level >= DISCIPLINE_NUMLEVELS) return -1;
    return static_cast<jint>(p->pCurDiscipline->pEntry->reloadTimes[level]);
}
// Replaces the head model and, where a bitmap of the same name exists, the portrait. The model
// decides success; a missing bitmap still gives true.
jboolean JNICALL Player_SetPlayerHeadModel(JNIEnv* env, jobject o, jstring name)
{
    GamePlayer* p = PlayerOf(env, o);
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // The name is a model file and, without its extension, a bitmap: a plain name only.
    if (!p || !p->pHeadModel || !stdPath_IsPlainName(n, NAME_SIZE - 1)) return JNI_FALSE;
    // Must come before the extension is stripped, since n is changed in place: "head.ext" is first
    // the model's name and then "head" the bitmap's.
    if (!script_SwapModel(&p->pHeadModel, n)) return JNI_FALSE;
    stdPath_StripExtension(n);
    // The new bitmap is fetched before the old one is released, so a name without a bitmap leaves
    // the present portrait in place.
    if (RenderBitmap* b = renderBitmap_Get(n, 0)) {
        if (p->pPortrait) p->pPortrait->Release();
        p->pPortrait = b;
    }
    return JNI_TRUE;
}

}  // namespace

// A row holds a Java method name, its signature and an untyped function pointer, so the compiler
// cannot check one against the other. Changing a native's parameters means changing its row too.
// The fixed size stops extra rows from compiling, but too few would leave empty rows at the end.
const JNINativeMethod script_aActorNatives[110] = {
#include "scriptNatives/script_aActorNatives.inc"
};
// The player natives have a table of their own, with the same rules as the actor table.
const JNINativeMethod script_aPlayerNatives[21] = {
#include "scriptNatives/script_aPlayerNatives.inc"
};
