// The natives of the base class of every script: scripts, timers and
// captures, texts and timed messages, floating texts, materials, light styles
// and preloading, thing-kind tests, cutscenes, shops and movies, the network
// state, the AI switches and the weather. None of them reads the object it is
// called on: scripts and things come as GUIDs.

#include <cstdio>
#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Main/mainSequence.h"
#include "Game/Main/mainVideo.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/Script/scriptNative.h"
#include "Game/Sim/simCamera.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "UI/uiFloatText.h"
#include "UI/uiResource.h"
#include "base/stdClock.h"
#include "base/stdPath.h"

using namespace scriptNative;

namespace {

// The size counts the closing zero, so a name has room for 31 characters, which is also the limit
// PlainName hands to its check.
constexpr size_t NAME_SIZE = 32;
// Argument texts for FormatKLS get a buffer of their own, since they can run far longer than a
// key.
constexpr size_t ARGUMENTS_SIZE = 1024;
// Movie names get more room than other names: up to 127 characters and the closing zero.
constexpr size_t MOVIE_SIZE = 128;

// Java has no unsigned int, so a GUID arrives signed and the cast keeps its bits: -1 is looked up
// as 0xFFFFFFFF. The lookup can come back null, which the callers test before they use the script.
CodexScript* ScriptOf(jint guid) { return codexMain_FindScript(static_cast<uint32_t>(guid)); }
GameThing* ThingOfGuid(jint guid) { return gameThing_FindByGUID(static_cast<uint32_t>(guid)); }

// A count or time from a script: a negative one is none.
uint32_t Unsigned(jint v) { return v < 0 ? 0u : static_cast<uint32_t>(v); }

// A name from a script that the game will look up as a file, or as what a
// file was loaded under: a plain name only, else "".
void PlainName(JNIEnv* env, jstring s, char* out, size_t size)
{
    // The copy is what gets tested, because the copy is what the game will use. A refused name is
    // emptied, so a caller needs one test, out[0], for both a missing name and a forbidden one.
    script_CopyString(env, s, out, size);
    if (!stdPath_IsPlainName(out, size - 1)) out[0] = 0;
}

// ---- scripts, timers and captures ----

jobject JNICALL Codex_GetChronicleScript(JNIEnv* env, jclass, jint index)
{
    // Two upper bounds are kept: the count of scripts in use and the size of the array. The second
    // holds the index inside aScripts even if the count were ever larger than the array.
    if (index < 0 || static_cast<uint32_t>(index) >= gameChronicle.numScripts ||
        static_cast<uint32_t>(index) >= GAMECHRONICLE_MAXSCRIPTS)
        return nullptr;
    CodexScript* s = gameChronicle.aScripts[index];
    // A slot may be empty, or its script may have no object yet; both answer null. The script
    // keeps its own reference, and the caller gets a new local one, which the Java machine frees
    // by itself after the native returns.
    return s && s->pObject ? env->NewLocalRef(s->pObject) : nullptr;
}

jint JNICALL Codex_Spawn(JNIEnv* env, jclass, jstring className)
{
    char name[NAME_SIZE];
    script_CopyString(env, className, name, sizeof name);
    CodexScript* s = name[0] ? codexMain_CreateScript(name) : nullptr;
    // A script is made in two steps, first its record by class name, then its instance. The GUID
    // goes back only when both worked; 0 stands for an empty name, a class that could not be
    // created or a failed instance.
    if (!s || !codexMain_InstantiateScript(s)) return 0;
    return static_cast<jint>(s->guid);
}

jboolean JNICALL Codex_SetTimer(JNIEnv*, jclass, jint script, jint delay, jint id, jfloat a, jfloat b, jfloat c,
                                jfloat d)
{
    CodexScript* s = ScriptOf(script);
    if (!s) return JNI_FALSE;
    const float values[4] = {a, b, c, d};
    // The timer is stored by the moment it is due, not by its delay: at game time 5000 a delay of
    // 250 gives 5250. The four floats travel with the id as one array.
    return codexMain_AddTimer(s, id, stdClock.gameTime + static_cast<uint32_t>(delay), values) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_KillTimer(JNIEnv*, jclass, jint script, jint id)
{
    CodexScript* s = ScriptOf(script);
    // The test for null comes first, so a GUID of no live script answers false and the timer code
    // is never called with null. The capture natives below rely on the same order.
    return s && codexMain_KillTimer(s, id) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_KillAllTimers(JNIEnv*, jclass, jint script)
{
    CodexScript* s = ScriptOf(script);
    return s && codexMain_KillAllTimers(s) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_CaptureThing(JNIEnv*, jclass, jint script, jint thing, jint argument)
{
    CodexScript* s = ScriptOf(script);
    GameThing* t = ThingOfGuid(thing);
    // Both the script and the thing must be found before the capture is tried; false may therefore
    // mean a stale GUID as well as a refused capture.
    return s && t && codexMain_Capture(s, t, argument) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_ReleaseThing(JNIEnv*, jclass, jint script, jint thing)
{
    CodexScript* s = ScriptOf(script);
    GameThing* t = ThingOfGuid(thing);
    return s && t && codexMain_Release(s, t) ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL Codex_GetClassThing(JNIEnv*, jclass, jint script)
{
    CodexScript* s = ScriptOf(script);
    // 0 covers two cases: no live script has this GUID, or the script is attached to no thing.
    return s && s->pThing ? static_cast<jint>(s->pThing->GetGUID()) : 0;
}

// ---- texts, timed messages and floating texts ----

jstring JNICALL Codex_GetLocalizedString(JNIEnv* env, jclass, jstring key)
{
    char k[NAME_SIZE];
    script_CopyString(env, key, k, sizeof k);
    return codexMain_NewString(env, gameString_Get(k));
}

jstring JNICALL Codex_FormatKLS(JNIEnv* env, jclass, jstring key, jstring arguments)
{
    char k[NAME_SIZE];
    char args[ARGUMENTS_SIZE];
    script_CopyString(env, key, k, sizeof k);
    script_CopyString(env, arguments, args, sizeof args);
    // An empty argument text is passed as null, so the formatter is told there are no arguments
    // instead of being given an empty list to read.
    return codexMain_NewString(env, gameString_Format(k, args[0] ? args : nullptr));
}

jint JNICALL Codex_MessageAddUser(JNIEnv* env, jclass, jstring key, jint value, jint life, jint repeats, jint interval)
{
    char k[NAME_SIZE];
    script_CopyString(env, key, k, sizeof k);
    // The value keeps its bits, negative or not, while life, repeats and interval go through
    // Unsigned. A life of -5 thus becomes 0 and not 4294967291.
    return gameMessage_AddUser(k, static_cast<uint32_t>(value), Unsigned(life), Unsigned(repeats), Unsigned(interval));
}

jint JNICALL Codex_MessageAddSystem(JNIEnv*, jclass, jint number, jint value, jint life, jint repeats, jint interval)
{
    return gameMessage_AddSystem(static_cast<uint32_t>(number), static_cast<uint32_t>(value), Unsigned(life),
                                 Unsigned(repeats), Unsigned(interval));
}

void JNICALL Codex_MessageRemoveByGuid(JNIEnv*, jclass, jint serial)
{
    gameMessage_RemoveByGuid(static_cast<uint32_t>(serial));
}

void JNICALL Codex_MessageRemoveByStringId(JNIEnv* env, jclass, jstring key)
{
    char k[NAME_SIZE];
    script_CopyString(env, key, k, sizeof k);
    gameMessage_RemoveByStringId(k);
}

void JNICALL Codex_MessageRemoveBySystemId(JNIEnv*, jclass, jint number)
{
    gameMessage_RemoveBySystemId(static_cast<uint32_t>(number));
}

// The int argument is not used: the call clears the floating texts as a whole, not those of one
// player.
void JNICALL Codex_ClearAllFloatTexts(JNIEnv*, jclass, jint) { uiFloatText_ClearAll(); }

// The default interface font of a floating text's size: 10, 15 and 20 have
// slots of their own, any other size takes the first.
uint32_t FontSlotOf(jint size)
{
    switch (size) {
    case 10: return 1;
    case 15: return 2;
    case 20: return 3;
    default: return 0;
    }
}

// Mind the order of the parameters: y comes last, after the fade times, and not beside x. The
// natives are bound by signature, and these are all ints, so a swap would compile and go
// unnoticed.
void JNICALL Codex_DisplayFloatText(JNIEnv* env, jclass, jint player, jstring key, jint size, jint lines, jint x,
                                    jint life, jint fadeIn, jint fadeOut, jint y)
{
    char k[NAME_SIZE];
    script_CopyString(env, key, k, sizeof k);
    // On the host, a text for another machine's character is shown there.
    if (netGame.IsServer()) {
        for (uint32_t slot = 0; slot < NETGAME_MAXPLAYERS; ++slot) {
            const NetPlayer& p = netGame.aPlayers[slot];
            // The actor is tested before its GUID is read, since a connected player may have no
            // character yet.
            if (!p.IsConnected() || !p.pActor || p.pActor->GetGUID() != static_cast<uint32_t>(player)) continue;
            // Slot 0 is the host's own player, so a match there leaves the loop and the text is
            // shown below. A match in any other slot is sent and the native returns, so the host
            // does not show it too.
            if (slot != 0) {
                // The key is sent, not the text it stands for, and the size as the script gave it,
                // not a font slot.
                netGame.SendFloatText(k, static_cast<uint32_t>(player), Unsigned(size), Unsigned(life), Unsigned(fadeIn),
                                      Unsigned(fadeOut), Unsigned(lines), Unsigned(x), static_cast<float>(Unsigned(y)));
                return;
            }
            break;
        }
    }
    // This part is reached on a machine that is not the server, for the host's own character, and
    // for a GUID that matches no connected player. Without a font nothing is shown.
    StdFont* font = uiResource_GetFont(FontSlotOf(size));
    if (!font) return;
    uiFloatText_Display(font, gameString_Get(k), Unsigned(life), Unsigned(fadeIn), Unsigned(fadeOut), Unsigned(lines),
                        Unsigned(x), Unsigned(y), 0.0f);
}

// ---- materials, light styles and preloading ----

// A material the renderer has loaded, by its plain name; none otherwise.
RenderMaterial* LoadedMaterial(JNIEnv* env, jstring name)
{
    char n[NAME_SIZE];
    PlainName(env, name, n, sizeof n);
    // This only finds a material and does not load one. The natives below do nothing on null, so a
    // script may name a material that is not loaded at the moment.
    return n[0] ? renderMaterial_Find(n) : nullptr;
}

void JNICALL Codex_MaterialSetFrame(JNIEnv* env, jclass, jstring name, jint frame)
{
    if (RenderMaterial* m = LoadedMaterial(env, name)) m->SetFrame(frame);
}

void JNICALL Codex_MaterialPageFlip(JNIEnv* env, jclass, jstring name, jint ms)
{
    RenderMaterial* m = LoadedMaterial(env, name);
    // A negative time is ignored here and leaves the material as it was; it is not turned into 0
    // as Unsigned would do.
    if (m && ms >= 0) m->PageFlip(static_cast<uint32_t>(ms));
}

void JNICALL Codex_MaterialFlicker(JNIEnv* env, jclass, jstring name, jint style)
{
    if (RenderMaterial* m = LoadedMaterial(env, name)) m->Flicker(style);
}

void JNICALL Codex_MaterialGlowRamp(JNIEnv* env, jclass, jstring name, jint style)
{
    if (RenderMaterial* m = LoadedMaterial(env, name)) m->GlowRamp(style);
}

void JNICALL Codex_MaterialSlide(JNIEnv* env, jclass, jstring name, jfloat u, jfloat v, jint layer)
{
    // The layer comes last from the script but first in the call.
    if (RenderMaterial* m = LoadedMaterial(env, name)) m->Slide(layer, u, v);
}

void JNICALL Codex_MaterialPlayback(JNIEnv* env, jclass, jstring name, jstring movie, jboolean a, jboolean b,
                                    jboolean c)
{
    RenderMaterial* m = LoadedMaterial(env, name);
    char file[NAME_SIZE];
    PlainName(env, movie, file, sizeof file);
    if (!m || !file[0]) return;
    // The movie is drawn into the bitmap that is the material's current one at this call. Both
    // names have been checked by now, so no playback is opened without a target or a file.
    mainVideo_OpenPlayback(m->CurrentBitmap(), file, a ? 1 : 0, b ? 1 : 0, c ? 1 : 0);
}

jboolean JNICALL Codex_PreloadModel(JNIEnv* env, jclass, jstring name)
{
    char n[NAME_SIZE];
    PlainName(env, name, n, sizeof n);
    RenderModel* model = n[0] ? renderModel_Load(n, 0) : nullptr;
    if (!model) return JNI_FALSE;
    // Released at once, it waits loaded on the ring of released models.
    model->Release();
    return JNI_TRUE;
}

jboolean JNICALL Codex_PreloadTemplate(JNIEnv* env, jclass, jstring name)
{
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    GameTemplate* tpl = n[0] ? gameutilTemplate_Find(n) : nullptr;
    // An empty name, an unknown template and a failed creation all end as a null thing, so the
    // single test below covers the three.
    GameThing* t = tpl ? gameThing_CreateFromTemplate(tpl) : nullptr;
    if (!t) return JNI_FALSE;
    // Made only for what it loads: it never enters a world.
    t->Delete();
    return JNI_TRUE;
}

void JNICALL Codex_EnableLightStyle(JNIEnv*, jclass, jint style)
{
    // Without this test the cast would turn -1 into style 4294967295.
    if (style >= 0) renderMain_SwitchLightStyle(static_cast<uint32_t>(style), 1);
}

void JNICALL Codex_DisableLightStyle(JNIEnv*, jclass, jint style)
{
    if (style >= 0) renderMain_SwitchLightStyle(static_cast<uint32_t>(style), 0);
}

// ---- thing-kind tests ----

jboolean KindIs(jint guid, bool (*test)(const GameThing*))
{
    // A GUID that finds no thing answers false for each kind, so a script cannot tell a missing
    // thing from one of another kind. The test is a plain function pointer, so the lambdas passed
    // in must capture nothing.
    const GameThing* t = ThingOfGuid(guid);
    return t && test(t) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_IsActorGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->IsActor(); });
}
jboolean JNICALL Codex_IsPlayerGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->IsPlayer(); });
}
jboolean JNICALL Codex_IsItemGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->IsItem(); });
}
jboolean JNICALL Codex_IsArmorGuid(JNIEnv*, jclass, jint guid)
{
    // From here on the exact type is compared, while the tests above ask the thing's own
    // predicates.
    return KindIs(guid, [](const GameThing* t) { return t->GetType() == THING_TYPE_ARMOR; });
}
jboolean JNICALL Codex_IsWeaponGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->GetType() == THING_TYPE_WEAPON; });
}
jboolean JNICALL Codex_IsRegionGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->GetType() == THING_TYPE_REGION; });
}
jboolean JNICALL Codex_IsPropGuid(JNIEnv*, jclass, jint guid)
{
    return KindIs(guid, [](const GameThing* t) { return t->GetType() == THING_TYPE_PROP; });
}

// ---- cutscenes, shops and movies ----

void JNICALL Codex_BeginCutscene(JNIEnv*, jclass, jint player, jint)
{
    if (SimCamera* c = simCamera_pWorldCamera) c->BeginCutscene(static_cast<uint32_t>(player));
}

void JNICALL Codex_EndCutscene(JNIEnv*, jclass, jint player, jint)
{
    // Camera_Release ends a cutscene through this same call, so a script may use either. The
    // second int is ignored.
    if (SimCamera* c = simCamera_pWorldCamera) c->EndCutscene(static_cast<uint32_t>(player));
}

jboolean JNICALL Codex_AddBuySell(JNIEnv* env, jclass, jint script, jstring list, jint keeper, jstring title,
                                  jint flags, jfloat buyFactor, jfloat sellFactor, jint sellMask)
{
    GameThing* k = ThingOfGuid(keeper);
    // The script's GUID serves only as a check here: it must belong to a live script, but it is
    // not passed on to the shop.
    if (!ScriptOf(script) || !k) return JNI_FALSE;
    char file[NAME_SIZE], key[NAME_SIZE];
    script_CopyString(env, list, file, sizeof file);
    script_CopyString(env, title, key, sizeof key);
    return rpgBuySell_Add(file, k, key, static_cast<uint32_t>(flags), buyFactor, sellFactor,
                          static_cast<uint32_t>(sellMask), 0, 0)
               ? JNI_TRUE
               : JNI_FALSE;
}

jboolean JNICALL Codex_ExecuteBuySell(JNIEnv*, jclass, jint script, jint keeper, jint customer, jint flags)
{
    // The script is the one told of the trade's end: it must be a live one.
    CodexScript* s = ScriptOf(script);
    GameThing* k = ThingOfGuid(keeper);
    if (!s || !k) return JNI_FALSE;
    // The customer goes on as a bare GUID and is not looked up here, unlike the keeper, who must
    // exist.
    return rpgBuySell_Execute(k, static_cast<uint32_t>(flags), static_cast<uint32_t>(customer), s, 0) ? JNI_TRUE
                                                                                                       : JNI_FALSE;
}

// Kept for old scripts: trading is opened and ended by the shop itself.
jboolean JNICALL Codex_BeginBuySell(JNIEnv*, jclass, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_EndBuySell(JNIEnv*, jclass, jint, jint) { return JNI_FALSE; }
void JNICALL Codex_RefillAllBuySells(JNIEnv*, jclass) { rpgBuySell_RefillAll(); }

// A movie shown full screen once the frame's request runs; the script hears
// videoended (value) when it ends or cannot be played.
jboolean JNICALL Codex_PlayVideo(JNIEnv* env, jclass, jint script, jstring movie, jint value)
{
    CodexScript* s = ScriptOf(script);
    char file[MOVIE_SIZE];
    PlainName(env, movie, file, sizeof file);
    if (!s || !file[0]) return JNI_FALSE;
    // True means only that the request was handed on, not that the movie could be played; the
    // script learns that from the later message, which carries its value.
    mainSequence.PlayVideo(file, 1, s, static_cast<uint32_t>(value));
    return JNI_TRUE;
}

// ---- network, AI and weather ----

jboolean JNICALL Codex_NetIsConnected(JNIEnv*, jclass) { return netGame.Local().IsConnected() ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL Codex_NetIsServer(JNIEnv*, jclass) { return netGame.IsServer() ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL Codex_NetIsClient(JNIEnv*, jclass) { return netGame.IsClient() ? JNI_TRUE : JNI_FALSE; }
// Both ask one thing: whether the session leaves the story to its players.
jboolean NoAutoStoryteller()
{
    // The sense is turned round: with the flag set both natives below answer false, with it clear
    // both answer true.
    return netGame.gameFlags & NETGAME_FLAG_AUTOSTORYTELLER ? JNI_FALSE : JNI_TRUE;
}
jboolean JNICALL Codex_NetIsNoAutoConversations(JNIEnv*, jclass) { return NoAutoStoryteller(); }
jboolean JNICALL Codex_NetIsNoAutoAdvance(JNIEnv*, jclass) { return NoAutoStoryteller(); }

jint JNICALL Codex_AIGetMainFlags(JNIEnv*, jclass) { return static_cast<jint>(aiMain_GetMainFlags()); }
jint JNICALL Codex_AISetMainFlags(JNIEnv*, jclass, jint bits)
{
    return static_cast<jint>(aiMain_SetMainFlags(static_cast<uint32_t>(bits)));
}
jint JNICALL Codex_AIClearMainFlags(JNIEnv*, jclass, jint bits)
{
    return static_cast<jint>(aiMain_ClearMainFlags(static_cast<uint32_t>(bits)));
}

jstring JNICALL Codex_GetWeatherEffect(JNIEnv* env, jclass) { return codexMain_NewString(env, gameChronicle.weather); }

void JNICALL Codex_SetWeatherEffect(JNIEnv* env, jclass, jstring name)
{
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // The weather is set before the message goes out, so a script that asks for it on hearing the
    // message gets the new name. If the current location has no world, the weather still changes
    // but no message is sent.
    gameChronicle.SetWeather(n);
    if (GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation)) codexMessage_SendWeatherChanged(w);
}

}  // namespace

// Each entry ties a Java method's name and signature to its function. The signature must match the
// function's parameters, which the compiler cannot check. The count must follow the list: too many
// entries do not compile, too few leave empty ones at the end.
const JNINativeMethod script_aCodexNatives[56] = {
#include "scriptNatives/script_aCodexNatives.inc"
};
