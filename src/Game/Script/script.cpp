#include "Game/Script/script.h"

#include <cstdio>
#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

std::vector<uint8_t>* script_pSaveStream = nullptr;
StdByteReader* script_pRestoreStream = nullptr;

namespace {

constexpr size_t NAME_SIZE = 32;
constexpr size_t TEXT_SIZE = 256;

int32_t GuidOf(JNIEnv* env, jobject o, jfieldID field)
{
    if (!o || !field) return 0;
    return env->GetIntField(o, field);
}

GameThing* KindOf(JNIEnv* env, jobject o, bool (*test)(uint32_t))
{
    GameThing* t = script_ThingOf(env, o);
    return t && test(t->GetType()) ? t : nullptr;
}

// ---- natives with their bodies ----

void JNICALL Console_Print(JNIEnv* env, jclass, jint, jint mode, jstring text, jint color)
{
    char line[TEXT_SIZE];
    script_CopyString(env, text, line, sizeof line);
    // A client prints only what the host did not keep for itself.
    if (netGame.IsClient() && mode == 1) return;
    if (cuiStatusBar_pOutput)
        UiTextBox::PrintfColor(cuiStatusBar_pOutput, 0xFF000000u | static_cast<uint32_t>(color), "%s", line);
    else {
        // Before the status bar has its message box the line goes to the
        // program's output rather than nowhere.
        printf("%s\n", line);
        fflush(stdout);
    }
}

jint JNICALL System_GetGameTime(JNIEnv*, jclass) { return static_cast<jint>(stdClock.gameTime); }

jint JNICALL Codex_Spawn(JNIEnv* env, jclass, jstring className)
{
    char name[NAME_SIZE];
    script_CopyString(env, className, name, sizeof name);
    CodexScript* s = name[0] ? codexMain_CreateScript(name) : nullptr;
    if (!s || !codexMain_InstantiateScript(s)) return 0;
    return static_cast<jint>(s->guid);
}

jboolean JNICALL Codex_SetTimer(JNIEnv*, jclass, jint script, jint delay, jint id, jfloat a, jfloat b, jfloat c,
                                jfloat d)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    if (!s) return JNI_FALSE;
    const float values[4] = {a, b, c, d};
    return codexMain_AddTimer(s, id, stdClock.gameTime + static_cast<uint32_t>(delay), values) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_KillTimer(JNIEnv*, jclass, jint script, jint id)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    return s && codexMain_KillTimer(s, id) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_KillAllTimers(JNIEnv*, jclass, jint script)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    return s && codexMain_KillAllTimers(s) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_CaptureThing(JNIEnv*, jclass, jint script, jint thing, jint argument)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    GameThing* t = gameThing_FindByGUID(static_cast<uint32_t>(thing));
    return s && t && codexMain_Capture(s, t, argument) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Codex_ReleaseThing(JNIEnv*, jclass, jint script, jint thing)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    GameThing* t = gameThing_FindByGUID(static_cast<uint32_t>(thing));
    return s && t && codexMain_Release(s, t) ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL Codex_GetClassThing(JNIEnv*, jclass, jint script)
{
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    return s && s->pThing ? static_cast<jint>(s->pThing->GetGUID()) : 0;
}

jobject JNICALL Codex_GetChronicleScript(JNIEnv* env, jclass, jint index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= gameChronicle.numScripts ||
        static_cast<uint32_t>(index) >= GAMECHRONICLE_MAXSCRIPTS)
        return nullptr;
    CodexScript* s = gameChronicle.aScripts[index];
    return s && s->pObject ? env->NewLocalRef(s->pObject) : nullptr;
}

// A script's own data in a saved game: 32-bit little-endian words.
bool SaveWord(uint32_t v)
{
    if (!script_pSaveStream) return false;
    for (int i = 0; i < 4; ++i) script_pSaveStream->push_back(static_cast<uint8_t>(v >> (8 * i)));
    return true;
}

bool RestoreWord(uint32_t* v)
{
    if (!script_pRestoreStream) return false;
    *v = script_pRestoreStream->U32();
    if (script_pRestoreStream->Ok()) return true;
    *v = 0;
    return true;
}

jboolean JNICALL Sequence_SaveBoolean(JNIEnv*, jclass, jboolean v) { return SaveWord(v & 0xFF) ? JNI_TRUE : JNI_FALSE; }

jboolean JNICALL Sequence_RestoreBoolean(JNIEnv*, jclass)
{
    uint32_t v = 0;
    return RestoreWord(&v) && v ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Sequence_SaveInt(JNIEnv*, jclass, jint v) { return SaveWord(static_cast<uint32_t>(v)) ? JNI_TRUE : JNI_FALSE; }

jint JNICALL Sequence_RestoreInt(JNIEnv*, jclass)
{
    uint32_t v = 0;
    return RestoreWord(&v) ? static_cast<jint>(v) : -987654321;
}

jboolean JNICALL Sequence_SaveFloat(JNIEnv*, jclass, jfloat f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    return SaveWord(v) ? JNI_TRUE : JNI_FALSE;
}

jfloat JNICALL Sequence_RestoreFloat(JNIEnv*, jclass)
{
    uint32_t v = 0;
    if (!RestoreWord(&v)) return -98765.43f;
    float f;
    memcpy(&f, &v, 4);
    return f;
}

jint JNICALL Sequence_SaveString(JNIEnv* env, jclass, jstring s)
{
    if (!script_pSaveStream) return -1;
    char text[TEXT_SIZE];
    script_CopyString(env, s, text, sizeof text);
    const uint32_t n = static_cast<uint32_t>(strlen(text));
    SaveWord(n);
    script_pSaveStream->insert(script_pSaveStream->end(), text, text + n);
    return static_cast<jint>(n);
}

jstring JNICALL Sequence_RestoreString(JNIEnv* env, jclass)
{
    if (!script_pRestoreStream) return codexMain_NewString(env, "***ERR:Stream not opened***");
    StdByteReader& r = *script_pRestoreStream;
    const uint32_t n = r.U32();
    char text[TEXT_SIZE] = "";
    // Refused when longer than the stream holds; the rest of a long text is passed over.
    if (r.Ok() && r.CanHold(n, 1)) {
        const size_t keep = n < sizeof text - 1 ? n : sizeof text - 1;
        r.Bytes(text, keep);
        r.Skip(n - keep);
        text[keep] = 0;
    }
    return codexMain_NewString(env, text);
}

// ---- natives whose game services are not built yet: their failure values ----

void JNICALL Console_PrintKLS(JNIEnv* env, jclass, jint, jint, jstring, jint) { }
void JNICALL Console_PrintFormatKLS(JNIEnv* env, jclass, jint, jint, jstring, jstring, jint) { }
void JNICALL Console_Clear(JNIEnv* env, jclass, jint, jint) { }
jboolean JNICALL Console_Execute(JNIEnv* env, jclass, jstring) { return JNI_FALSE; }
jfloat JNICALL System_GetTimeScale(JNIEnv* env, jclass) { return 0.0f; }
jfloat JNICALL System_SetTimeScale(JNIEnv* env, jclass, jfloat) { return 0.0f; }
jfloatArray JNICALL System_GetPlatformDate(JNIEnv* env, jclass) { return nullptr; }
jfloatArray JNICALL System_GetPlatformTime(JNIEnv* env, jclass) { return nullptr; }
jboolean JNICALL System_GetInventoryPaneState(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL System_SetInventoryPaneState(JNIEnv* env, jclass, jboolean) { return JNI_FALSE; }
jboolean JNICALL System_GetCharacterPaneState(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL System_SetCharacterPaneState(JNIEnv* env, jclass, jboolean) { return JNI_FALSE; }
jboolean JNICALL System_GetStatusPaneState(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL System_SetStatusPaneState(JNIEnv* env, jclass, jboolean) { return JNI_FALSE; }
jboolean JNICALL System_MessageBox(JNIEnv* env, jclass, jstring) { return JNI_TRUE; }
void JNICALL Sequence_ChangeChronicle(JNIEnv* env, jclass, jstring) { }
void JNICALL Sequence_ChangeScene(JNIEnv* env, jclass, jstring, jstring) { }
jboolean JNICALL Sequence_ChangeExit(JNIEnv* env, jclass, jstring, jint, jstring, jint) { return JNI_FALSE; }
void JNICALL Sequence_OpenExit(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Sequence_CloseExit(JNIEnv* env, jclass, jstring, jint) { }
jboolean JNICALL Sequence_IsExitClosed(JNIEnv* env, jclass, jstring, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_IsExitValid(JNIEnv* env, jclass, jstring, jint) { return JNI_FALSE; }
jint JNICALL Sequence_GetNumLocations(JNIEnv* env, jclass) { return 0; }
jint JNICALL Sequence_GetCurrentLocation(JNIEnv* env, jclass) { return 0; }
jstring JNICALL Sequence_GetLocationName(JNIEnv* env, jclass, jint) { return codexMain_NewString(env, "*** ERROR : Invalid Location ***"); }
jint JNICALL Sequence_GetLocationFlags(JNIEnv* env, jclass, jstring) { return -1; }
jint JNICALL Sequence_SetLocationFlags(JNIEnv* env, jclass, jstring, jint) { return -1; }
jint JNICALL Sequence_ClearLocationFlags(JNIEnv* env, jclass, jstring, jint) { return -1; }
jint JNICALL Sequence_GetPortalLocation(JNIEnv* env, jclass) { return 0; }
jboolean JNICALL Sequence_SetPortalLocation(JNIEnv* env, jclass, jint, jint) { return JNI_FALSE; }
jint JNICALL Sequence_GetReviveLocation(JNIEnv* env, jclass) { return 0; }
jboolean JNICALL Sequence_SetReviveLocation(JNIEnv* env, jclass, jint, jint) { return JNI_FALSE; }
jint JNICALL Sequence_GetChronicleInfoFlags(JNIEnv* env, jclass) { return 0; }
jint JNICALL Sequence_GetKSSIndex(JNIEnv* env, jclass) { return -1; }
void JNICALL Sequence_SetKSSIndex(JNIEnv* env, jclass, jint) { }
jboolean JNICALL Sequence_CreateTeleporter(JNIEnv* env, jclass, jint, jstring, jstring, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_ActivateTeleporter(JNIEnv* env, jclass, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_GetChronicleFlag(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_SetChronicleFlag(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_ClearChronicleFlag(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Sequence_ToggleChronicleFlag(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
void JNICALL Sequence_ClearAllChronicleFlags(JNIEnv* env, jclass) { }
void JNICALL Sequence_Jump(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Sequence_PlayerJump(JNIEnv* env, jclass, jstring, jint, jint) { }
void JNICALL Sequence_TakeExit(JNIEnv* env, jclass, jint, jint) { }
void JNICALL Sequence_SaveGame(JNIEnv* env, jclass) { }
void JNICALL Sequence_EndGame(JNIEnv* env, jclass) { }
void JNICALL Sequence_SetupAdvance(JNIEnv* env, jclass, jstring, jstring, jint) { }
void JNICALL Sequence_Advance(JNIEnv* env, jclass, jint) { }
void JNICALL Sequence_Vault(JNIEnv* env, jclass, jint) { }
jboolean JNICALL Thing_Trigger(JNIEnv* env, jobject, jint, jint, jfloat, jfloat, jfloat, jfloat) { return JNI_FALSE; }
jint JNICALL Thing_SpawnThing(JNIEnv* env, jobject, jstring) { return 0; }
jint JNICALL Thing_SpawnThingNear(JNIEnv* env, jobject, jstring, jfloat, jint) { return 0; }
jint JNICALL Thing_SpawnTreasure(JNIEnv* env, jobject, jint, jboolean) { return 0; }
jint JNICALL Thing_GuidFromCastID(JNIEnv* env, jobject, jstring) { return 0; }
jboolean JNICALL Thing_Remove(JNIEnv* env, jobject) { return JNI_FALSE; }
void JNICALL Thing_ReleaseAllCaptures(JNIEnv* env, jobject) { }
jint JNICALL Thing_GetExpireTime(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_SetExpireTime(JNIEnv* env, jobject, jint) { return 0; }
jstring JNICALL Thing_GetName(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Bad Thing***"); }
jstring JNICALL Thing_GetTemplateName(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Bad Thing***"); }
jstring JNICALL Thing_GetDescriptionID(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Bad Thing***"); }
jboolean JNICALL Thing_SetDescriptionID(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Thing_GetLocationNum(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetSector(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_FirstInSector(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_NextInSector(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_PrevInSector(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_FirstInWorld(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_NextInWorld(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_PrevInWorld(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_GetThingType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetRenderType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetMoveType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_SetMoveType(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Thing_GetCollideType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_SetCollideType(JNIEnv* env, jobject, jint) { return -1; }
jfloat JNICALL Thing_GetCollideRadius(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Thing_SetCollideRadius(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jfloat JNICALL Thing_GetCollideHeight(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Thing_SetCollideHeight(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jint JNICALL Thing_GetThingFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_SetThingFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_ClearThingFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_GetRenderFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_SetRenderFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_ClearRenderFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_GetPhysicsFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Thing_SetPhysicsFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_ClearPhysicsFlags(JNIEnv* env, jobject, jint) { return 0; }
jfloatArray JNICALL Thing_GetPosition(JNIEnv* env, jobject) { return nullptr; }
jboolean JNICALL Thing_SetPosition(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jfloatArray JNICALL Thing_GetOrientation(JNIEnv* env, jobject) { return nullptr; }
jboolean JNICALL Thing_SetOrientation(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jfloatArray JNICALL Thing_GetVelocity(JNIEnv* env, jobject) { return nullptr; }
jboolean JNICALL Thing_SetVelocity(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jfloatArray JNICALL Thing_GetRotVelocity(JNIEnv* env, jobject) { return nullptr; }
jboolean JNICALL Thing_SetRotVelocity(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jboolean JNICALL Thing_IsMoving(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Thing_Stop(JNIEnv* env, jobject) { return JNI_FALSE; }
jint JNICALL Thing_GetNumFrames(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetCurFrame(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetGoalFrame(JNIEnv* env, jobject) { return -1; }
jfloatArray JNICALL Thing_GetFramePosition(JNIEnv* env, jobject, jint) { return nullptr; }
jboolean JNICALL Thing_SetFramePosition(JNIEnv* env, jobject, jint, jfloatArray) { return JNI_FALSE; }
jfloatArray JNICALL Thing_GetFrameOrientation(JNIEnv* env, jobject, jint) { return nullptr; }
jboolean JNICALL Thing_SetFrameOrientation(JNIEnv* env, jobject, jint, jfloatArray) { return JNI_FALSE; }
jboolean JNICALL Thing_ClearFrames(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Thing_AllocateFrames(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Thing_MoveToFrame(JNIEnv* env, jobject, jint, jfloat) { return JNI_FALSE; }
jboolean JNICALL Thing_RotatePivot(JNIEnv* env, jobject, jint, jfloat) { return JNI_FALSE; }
jboolean JNICALL Thing_LookAtThing(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Thing_LookAtPos(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jint JNICALL Thing_FireProjectileAtThing(JNIEnv* env, jobject, jstring, jint, jfloatArray) { return 0; }
jint JNICALL Thing_FireProjectileAtPos(JNIEnv* env, jobject, jstring, jfloatArray, jfloatArray) { return 0; }
void JNICALL Thing_SetAlpha(JNIEnv* env, jobject, jfloat, jfloat) { }
void JNICALL Thing_SetScale(JNIEnv* env, jobject, jfloat, jfloat) { }
void JNICALL Thing_SetScale_2(JNIEnv* env, jobject, jfloatArray, jfloat) { }
void JNICALL Thing_SetShell(JNIEnv* env, jobject, jstring, jint, jfloat, jfloat, jfloat, jfloat) { }
void JNICALL Thing_EndShell(JNIEnv* env, jobject) { }
jboolean JNICALL Thing_SetModel(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jboolean JNICALL Thing_SetFoley(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Thing_PlayFoleyMode(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_PlayMotionSetMode(JNIEnv* env, jobject, jint, jboolean, jfloat) { return -1; }
void JNICALL Thing_StopMotion(JNIEnv* env, jobject) { }
void JNICALL Thing_StopAction(JNIEnv* env, jobject) { }
jboolean JNICALL Thing_FreezeAnimations(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Thing_UnfreezeAnimations(JNIEnv* env, jobject) { return JNI_FALSE; }
jstring JNICALL Thing_GetSurfaceMaterial(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Bad Thing***"); }
jboolean JNICALL Thing_AttachThing(JNIEnv* env, jobject, jint, jint, jfloatArray, jint) { return JNI_FALSE; }
jboolean JNICALL Thing_DetachThing(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Thing_DetachAllThings(JNIEnv* env, jobject) { return JNI_FALSE; }
jint JNICALL Thing_GetNumAttachments(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_GetNthAttachment(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Thing_GetAttachedToThing(JNIEnv* env, jobject) { return -1; }
jint JNICALL Thing_FindBone(JNIEnv* env, jobject, jint) { return -1; }
jfloatArray JNICALL Thing_FindBoneOffset(JNIEnv* env, jobject, jint) { return nullptr; }
jboolean JNICALL Thing_ClearDynamicLight(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Thing_AllocateDynamicLight(JNIEnv* env, jobject) { return JNI_FALSE; }
jfloat JNICALL Thing_GetDynamicLightIntensity(JNIEnv* env, jobject) { return -1.0f; }
jboolean JNICALL Thing_SetDynamicLightIntensity(JNIEnv* env, jobject, jfloat) { return JNI_FALSE; }
jfloat JNICALL Thing_GetDynamicLightRadius(JNIEnv* env, jobject) { return -1.0f; }
jboolean JNICALL Thing_SetDynamicLightRadius(JNIEnv* env, jobject, jfloat) { return JNI_FALSE; }
jfloatArray JNICALL Thing_GetDynamicLightColor(JNIEnv* env, jobject) { return nullptr; }
jboolean JNICALL Thing_SetDynamicLightColor(JNIEnv* env, jobject, jfloatArray) { return JNI_FALSE; }
jstring JNICALL Thing_GetDynamicLightMaterial(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Bad Thing***"); }
jboolean JNICALL Thing_SetDynamicLightMaterial(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Thing_GetDynamicLightStyle(JNIEnv* env, jobject) { return -1; }
jboolean JNICALL Thing_SetDynamicLightStyle(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Thing_EnableEmitter(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Thing_DisableEmitter(JNIEnv* env, jobject) { return JNI_FALSE; }
jint JNICALL Actor_GetActorType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_SetActorType(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Actor_GetActorFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Actor_GetActorFlags2(JNIEnv* env, jobject) { return 0; }
jint JNICALL Actor_SetActorFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_SetActorFlags2(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_ClearActorFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_ClearActorFlags2(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_GetActorClanId(JNIEnv* env, jobject) { return -1; }
jstring JNICALL Actor_GetActorClan(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:ActorClan***"); }
jboolean JNICALL Actor_SetActorClan(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Actor_GetActorTeam(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_SetActorTeam(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Actor_GetActorOriTeam(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_SetActorOriTeam(JNIEnv* env, jobject, jint) { return -1; }
jstring JNICALL Actor_GetActorClanBeckoningTemplate(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Actor***"); }
jstring JNICALL Actor_GetActorClanShapeTemplate(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:Actor***"); }
jstring JNICALL Actor_GetActorAura(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:ActorAura***"); }
void JNICALL Actor_SetActorAura(JNIEnv* env, jobject, jstring) { }
void JNICALL Actor_SetActorPredefinedAura(JNIEnv* env, jobject, jint) { }
jint JNICALL Actor_GetActorXPValue(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_SetActorXPValue(JNIEnv* env, jobject, jint) { return -1; }
jfloat JNICALL Actor_GetActorHealth(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Actor_SetActorHealth(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorMaxHealth(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Actor_SetActorMaxHealth(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorWalkSpeed(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Actor_SetActorWalkSpeed(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorRunSpeed(JNIEnv* env, jobject) { return -1.0f; }
jfloat JNICALL Actor_SetActorRunSpeed(JNIEnv* env, jobject, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorStat(JNIEnv* env, jobject, jint) { return -1.0f; }
jfloat JNICALL Actor_SetActorStat(JNIEnv* env, jobject, jint, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorBaseStat(JNIEnv* env, jobject, jint) { return -1.0f; }
jfloat JNICALL Actor_SetActorBaseStat(JNIEnv* env, jobject, jint, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorSoak(JNIEnv* env, jobject, jint) { return -1.0f; }
jfloat JNICALL Actor_SetActorSoak(JNIEnv* env, jobject, jint, jfloat) { return -1.0f; }
jfloat JNICALL Actor_GetActorBaseSoak(JNIEnv* env, jobject, jint) { return -1.0f; }
jfloat JNICALL Actor_SetActorBaseSoak(JNIEnv* env, jobject, jint, jfloat) { return -1.0f; }
jboolean JNICALL Actor_DamageActor(JNIEnv* env, jobject, jfloat, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_HealActor(JNIEnv* env, jobject, jfloat) { return JNI_FALSE; }
jboolean JNICALL Actor_ReviveActor(JNIEnv* env, jobject, jfloat, jfloat) { return JNI_FALSE; }
jboolean JNICALL Actor_CancelActorAction(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_Feed(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
void JNICALL Actor_StopFeeding(JNIEnv* env, jobject) { }
jboolean JNICALL Actor_SendActorToPos(JNIEnv* env, jobject, jfloatArray, jfloat) { return JNI_FALSE; }
jint JNICALL Actor_PlayActorFoleyMode(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_PlayActorMotionSetMode(JNIEnv* env, jobject, jint, jboolean, jfloat) { return -1; }
void JNICALL Actor_StopActorMotion(JNIEnv* env, jobject) { }
void JNICALL Actor_StopActorAction(JNIEnv* env, jobject) { }
jboolean JNICALL Actor_ActorStill(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionAttack(JNIEnv* env, jobject, jint, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionActivate(JNIEnv* env, jobject, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionPickup(JNIEnv* env, jobject, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionUnstake(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionCast(JNIEnv* env, jobject, jint, jstring) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorActionCastPos(JNIEnv* env, jobject, jfloatArray, jstring) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorFrenzy(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorUnfrenzy(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_IsActorRestrained(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorRestrain(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorUnrestrain(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorShapeShift(JNIEnv* env, jobject, jstring, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_ActorEndShapeShift(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_IsActorShapeShifted(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_OverrideActorWeapon(JNIEnv* env, jobject, jstring, jboolean, jboolean) { return JNI_FALSE; }
jboolean JNICALL Actor_CancelOverrideActorWeapon(JNIEnv* env, jobject) { return JNI_FALSE; }
void JNICALL Actor_SetActorNoItemArmor(JNIEnv* env, jobject, jstring) { }
void JNICALL Actor_EnableActorArmor(JNIEnv* env, jobject, jboolean) { }
void JNICALL Actor_EnableActorWeapon(JNIEnv* env, jobject, jboolean) { }
void JNICALL Actor_EnableActorShield(JNIEnv* env, jobject, jboolean) { }
jint JNICALL Actor_GetActorFirstInventoryItem(JNIEnv* env, jobject) { return 0; }
jint JNICALL Actor_GetActorHeldItem(JNIEnv* env, jobject) { return 0; }
jboolean JNICALL Actor_DestroyActorHeldItem(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_AddToActorInventory(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jint JNICALL Actor_GetActorDisciplineLevel(JNIEnv* env, jobject, jstring) { return -2; }
jboolean JNICALL Actor_SetActorDisciplineLevel(JNIEnv* env, jobject, jstring, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_SetActorDisciplineSlot(JNIEnv* env, jobject, jstring, jint) { return JNI_FALSE; }
jint JNICALL Actor_FindActorEffect(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Actor_FindActorEffect_2(JNIEnv* env, jobject, jstring) { return 0; }
jint JNICALL Actor_FindActorEffect_3(JNIEnv* env, jobject, jint, jint) { return 0; }
jint JNICALL Actor_AddActorEffectByLevel(JNIEnv* env, jobject, jstring, jint, jint, jint, jint, jint, jfloat) { return 0; }
jint JNICALL Actor_AddActorEffectByValue(JNIEnv* env, jobject, jstring, jint, jfloat, jint, jint, jint, jfloat) { return 0; }
jboolean JNICALL Actor_RemoveActorEffect(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jboolean JNICALL Actor_RemoveActorEffect_2(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Actor_GetActorEffectLevel(JNIEnv* env, jobject, jint) { return -2; }
jint JNICALL Actor_GetActorEffectLevel_2(JNIEnv* env, jobject, jstring) { return -2; }
jfloat JNICALL Actor_GetActorEffectValue(JNIEnv* env, jobject, jint) { return -2.0f; }
jfloat JNICALL Actor_GetActorEffectValue_2(JNIEnv* env, jobject, jstring) { return -2.0f; }
jint JNICALL Actor_GetActorEffectIntParam(JNIEnv* env, jobject, jint) { return -9999999; }
jint JNICALL Actor_GetActorEffectIntParam_2(JNIEnv* env, jobject, jstring) { return -9999999; }
jfloat JNICALL Actor_GetActorEffectFloatParam(JNIEnv* env, jobject, jint) { return -9999999.0f; }
jfloat JNICALL Actor_GetActorEffectFloatParam_2(JNIEnv* env, jobject, jstring) { return -9999999.0f; }
jboolean JNICALL Actor_ExpandActorEffect(JNIEnv* env, jobject, jint, jint, jboolean) { return JNI_FALSE; }
jboolean JNICALL Actor_ExpandActorEffect_2(JNIEnv* env, jobject, jstring, jint, jboolean) { return JNI_FALSE; }
jfloat JNICALL Actor_ComputeActorEffectsValue(JNIEnv* env, jobject, jint, jint) { return 0.0f; }
jint JNICALL Actor_AIGetTarget(JNIEnv* env, jobject) { return -1; }
jboolean JNICALL Actor_AISetTarget(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jint JNICALL Actor_AIGetMode(JNIEnv* env, jobject) { return -1; }
jboolean JNICALL Actor_AIIsModeLocked(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_AILockMode(JNIEnv* env, jobject) { return JNI_TRUE; }
jboolean JNICALL Actor_AIUnlockMode(JNIEnv* env, jobject) { return JNI_TRUE; }
jboolean JNICALL Actor_AIIsFrenzied(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Actor_AIIsPossessed(JNIEnv* env, jobject) { return JNI_FALSE; }
jint JNICALL Actor_AIIsAfraid(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIIsDazed(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIIsMesmerized(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIIsPossessing(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIIsPet(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIGetNumPets(JNIEnv* env, jobject) { return -1; }
jint JNICALL Actor_AIGetMindFlags(JNIEnv* env, jobject) { return -1; }
jstring JNICALL Player_GetPlayerName(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:PlayerName***"); }
jboolean JNICALL Player_SetPlayerName(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jboolean JNICALL Player_AwardPlayerExperience(JNIEnv* env, jobject, jint) { return JNI_FALSE; }
jint JNICALL Player_GetPlayerGroupLevel(JNIEnv* env, jobject, jstring) { return -1; }
jint JNICALL Player_SetPlayerGroupLevel(JNIEnv* env, jobject, jstring, jint) { return -1; }
jint JNICALL Player_GetNumPartyPlayers(JNIEnv* env, jobject) { return 0; }
jint JNICALL Player_GetPartyPlayer(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Player_GetCurrentPlayer(JNIEnv* env, jobject) { return 0; }
jboolean JNICALL Player_SetCurrentPlayer(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Player_AddToParty(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Player_RemoveFromParty(JNIEnv* env, jobject) { return JNI_FALSE; }
jint JNICALL Player_GetMaxMPPlayers(JNIEnv* env, jobject) { return 0; }
jint JNICALL Player_GetNumMPPlayers(JNIEnv* env, jobject) { return 0; }
jint JNICALL Player_GetMPPlayer(JNIEnv* env, jobject, jint) { return 0; }
jboolean JNICALL Player_TeleportPartyToEntrance(JNIEnv* env, jobject, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Player_TeleportPartyToConversation(JNIEnv* env, jobject, jint, jint) { return JNI_FALSE; }
void JNICALL Player_AwardPartyExperience(JNIEnv* env, jobject, jint) { }
jboolean JNICALL Player_GetPlayerDisciplineState(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jboolean JNICALL Player_SetPlayerDisciplineState(JNIEnv* env, jobject, jstring, jboolean) { return JNI_FALSE; }
jint JNICALL Player_GetPlayerDisciplineReloadTime(JNIEnv* env, jobject, jint) { return -1; }
jboolean JNICALL Player_SetPlayerHeadModel(JNIEnv* env, jobject, jstring) { return JNI_FALSE; }
jint JNICALL Item_GetItemFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Item_SetItemFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Item_ClearItemFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Item_GetNextInventoryItem(JNIEnv* env, jobject) { return 0; }
jint JNICALL Item_GetPrevInventoryItem(JNIEnv* env, jobject) { return 0; }
jint JNICALL Item_RemoveItemFromInventory(JNIEnv* env, jobject) { return 0; }
jint JNICALL Prop_GetPropFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Prop_SetPropFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Prop_ClearPropFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Projectile_GetProjectileFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Projectile_SetProjectileFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Projectile_ClearProjectileFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Projectile_GetProjectileDamage(JNIEnv* env, jobject) { return 0; }
jint JNICALL Projectile_SetProjectileDamage(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Projectile_GetProjectileDamageType(JNIEnv* env, jobject) { return -1; }
jint JNICALL Projectile_SetProjectileDamageType(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Projectile_GetProjectileOwner(JNIEnv* env, jobject) { return 0; }
jint JNICALL Projectile_SetProjectileOwner(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Region_GetRegionFlags(JNIEnv* env, jobject) { return 0; }
jint JNICALL Region_SetRegionFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Region_ClearRegionFlags(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Emitter_GetEmitterType(JNIEnv* env, jobject) { return 0; }
jstring JNICALL Emitter_GetEmitterName(JNIEnv* env, jobject) { return codexMain_NewString(env, "***ERR:EmitterName***"); }
jint JNICALL Emitter_GetEmitterIntMember(JNIEnv* env, jobject, jint) { return -1; }
jfloat JNICALL Emitter_GetEmitterFloatMember(JNIEnv* env, jobject, jint) { return -1.0f; }
jfloatArray JNICALL Emitter_GetEmitterVectorMember(JNIEnv* env, jobject, jint) { return nullptr; }
jboolean JNICALL Emitter_SetEmitterIntMember(JNIEnv* env, jobject, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Emitter_SetEmitterFloatMember(JNIEnv* env, jobject, jint, jfloat) { return JNI_FALSE; }
jboolean JNICALL Emitter_SetEmitterVectorMember(JNIEnv* env, jobject, jint, jfloatArray) { return JNI_FALSE; }
jstring JNICALL World_GetName(JNIEnv* env, jobject) { return codexMain_NewString(env, ""); }
jint JNICALL World_GetFlags(JNIEnv* env, jobject) { return -1; }
jint JNICALL World_SetFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL World_ClearFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL World_GetNumSectors(JNIEnv* env, jobject) { return -1; }
jint JNICALL World_GetSector(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL World_GetNumMaterials(JNIEnv* env, jobject) { return -1; }
jint JNICALL World_GetFirstThing(JNIEnv* env, jobject) { return 0; }
jint JNICALL World_CreateThing(JNIEnv* env, jobject, jstring, jfloatArray, jfloatArray) { return 0; }
jint JNICALL World_CreateTreasure(JNIEnv* env, jobject, jint, jfloatArray, jfloatArray, jboolean) { return 0; }
jint JNICALL World_GetLastEmitterRenderCount(JNIEnv* env, jobject) { return 0; }
jint JNICALL Sector_FindAtPos(JNIEnv* env, jobject, jfloatArray, jint) { return 0; }
jint JNICALL Sector_GetFlags(JNIEnv* env, jobject) { return -1; }
jint JNICALL Sector_SetFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Sector_ClearFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Sector_GetNumVertices(JNIEnv* env, jobject) { return -1; }
jint JNICALL Sector_GetNumSurfaces(JNIEnv* env, jobject) { return -1; }
jint JNICALL Sector_GetNumPortals(JNIEnv* env, jobject) { return -1; }
jint JNICALL Sector_GetNumRegions(JNIEnv* env, jobject) { return -1; }
jint JNICALL Sector_GetFirstThing(JNIEnv* env, jobject) { return -1; }
jboolean JNICALL Sector_EnablePortals(JNIEnv* env, jobject) { return JNI_FALSE; }
jboolean JNICALL Sector_DisablePortals(JNIEnv* env, jobject) { return JNI_FALSE; }
void JNICALL Camera_SetupCutscene(JNIEnv* env, jclass, jint, jint, jint) { }
void JNICALL Camera_SetShot(JNIEnv* env, jclass, jint, jint, jint, jint, jint, jfloat) { }
void JNICALL Camera_Release(JNIEnv* env, jclass, jint) { }
jboolean JNICALL Camera_PlayPath(JNIEnv* env, jclass, jint, jint, jstring, jfloat) { return JNI_FALSE; }
jint JNICALL Camera_AddFade(JNIEnv* env, jclass, jint, jfloat, jfloat, jfloat, jboolean) { return 0; }
jint JNICALL Camera_AddFlash(JNIEnv* env, jclass, jint, jfloat, jfloat, jfloat, jint, jboolean) { return 0; }
jint JNICALL Camera_AddFilter(JNIEnv* env, jclass, jint, jfloat, jint) { return 0; }
void JNICALL Camera_ClearAllEffects(JNIEnv* env, jclass, jint) { }
void JNICALL Camera_SetupOneShot(JNIEnv* env, jclass, jint) { }
void JNICALL Camera_ShotType(JNIEnv* env, jclass, jint) { }
void JNICALL Camera_ShotAngle(JNIEnv* env, jclass, jint) { }
jint JNICALL Quest_Load(JNIEnv* env, jobject, jstring) { return -1; }
jboolean JNICALL Quest_Destroy(JNIEnv* env, jobject) { return JNI_FALSE; }
jstring JNICALL Quest_GetDescription(JNIEnv* env, jobject, jboolean) { return codexMain_NewString(env, "***ERR:Bad Quest***"); }
jint JNICALL Quest_GetFlags(JNIEnv* env, jobject) { return -1; }
jint JNICALL Quest_SetFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Quest_ClearFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Quest_GetNumItems(JNIEnv* env, jobject) { return -1; }
jstring JNICALL Quest_GetItemDescription(JNIEnv* env, jobject, jint, jboolean) { return codexMain_NewString(env, "***ERR:Bad Quest***"); }
jint JNICALL Quest_GetItemFlags(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Quest_SetItemFlags(JNIEnv* env, jobject, jint, jint) { return -1; }
jint JNICALL Quest_ClearItemFlags(JNIEnv* env, jobject, jint, jint) { return -1; }
jint JNICALL Quest_GetItemNumSteps(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Quest_SetItemNumSteps(JNIEnv* env, jobject, jint, jint) { return -1; }
jint JNICALL Quest_GetItemCurStep(JNIEnv* env, jobject, jint) { return -1; }
jint JNICALL Quest_SetItemCurStep(JNIEnv* env, jobject, jint, jint) { return -1; }
jint JNICALL Sound_CreateLocal(JNIEnv* env, jobject, jint, jstring, jint, jint, jint, jint) { return 0; }
jint JNICALL Sound_CreateAtPos(JNIEnv* env, jobject, jint, jstring, jfloat, jfloat, jint, jint, jint, jfloatArray) { return 0; }
jint JNICALL Sound_CreateAtThing(JNIEnv* env, jobject, jint, jstring, jfloat, jfloat, jint, jint, jint, jint) { return 0; }
void JNICALL Sound_Stop(JNIEnv* env, jobject) { }
jboolean JNICALL Sound_StartMusic(JNIEnv* env, jobject, jstring, jint) { return JNI_FALSE; }
void JNICALL Sound_StopMusic(JNIEnv* env, jobject) { }
jstring JNICALL Sound_GetMusicName(JNIEnv* env, jobject) { return codexMain_NewString(env, ""); }
void JNICALL Sound_SetMusicVolume(JNIEnv* env, jobject, jint) { }
jint JNICALL Sound_GetMusicVolume(JNIEnv* env, jobject) { return 0; }
jboolean JNICALL Sound_StartAmbient(JNIEnv* env, jobject, jstring, jint) { return JNI_FALSE; }
void JNICALL Sound_StopAmbient(JNIEnv* env, jobject) { }
jstring JNICALL Sound_GetAmbientName(JNIEnv* env, jobject) { return codexMain_NewString(env, ""); }
void JNICALL Sound_SetAmbientVolume(JNIEnv* env, jobject, jint) { }
jint JNICALL Sound_GetAmbientVolume(JNIEnv* env, jobject) { return 0; }
jfloat JNICALL Sound_PlayVoice(JNIEnv* env, jobject, jint, jstring, jint) { return 0.0f; }
jint JNICALL Collision_Create(JNIEnv* env, jobject) { return -1; }
void JNICALL Collision_Free(JNIEnv* env, jobject) { }
void JNICALL Collision_IgnoreAll(JNIEnv* env, jobject) { }
void JNICALL Collision_AcceptType(JNIEnv* env, jobject, jint) { }
jint JNICALL Collision_GetNumResults(JNIEnv* env, jobject) { return 0; }
jint JNICALL Collision_GetResult(JNIEnv* env, jobject, jint) { return 0; }
jint JNICALL Collision_ThingsInSphere(JNIEnv* env, jobject, jfloatArray, jfloat, jint) { return -1; }
jstring JNICALL Codex_GetLocalizedString(JNIEnv* env, jclass, jstring) { return codexMain_NewString(env, ""); }
jstring JNICALL Codex_FormatKLS(JNIEnv* env, jclass, jstring, jstring) { return codexMain_NewString(env, ""); }
jint JNICALL Codex_MessageAddUser(JNIEnv* env, jclass, jstring, jint, jint, jint, jint) { return 0; }
jint JNICALL Codex_MessageAddSystem(JNIEnv* env, jclass, jint, jint, jint, jint, jint) { return 0; }
void JNICALL Codex_MessageRemoveByGuid(JNIEnv* env, jclass, jint) { }
void JNICALL Codex_MessageRemoveByStringId(JNIEnv* env, jclass, jstring) { }
void JNICALL Codex_MessageRemoveBySystemId(JNIEnv* env, jclass, jint) { }
void JNICALL Codex_ClearAllFloatTexts(JNIEnv* env, jclass, jint) { }
void JNICALL Codex_DisplayFloatText(JNIEnv* env, jclass, jint, jstring, jint, jint, jint, jint, jint, jint, jint) { }
void JNICALL Codex_MaterialSetFrame(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Codex_MaterialPageFlip(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Codex_MaterialFlicker(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Codex_MaterialGlowRamp(JNIEnv* env, jclass, jstring, jint) { }
void JNICALL Codex_MaterialSlide(JNIEnv* env, jclass, jstring, jfloat, jfloat, jint) { }
void JNICALL Codex_MaterialPlayback(JNIEnv* env, jclass, jstring, jstring, jboolean, jboolean, jboolean) { }
jboolean JNICALL Codex_PreloadModel(JNIEnv* env, jclass, jstring) { return JNI_FALSE; }
jboolean JNICALL Codex_PreloadTemplate(JNIEnv* env, jclass, jstring) { return JNI_FALSE; }
void JNICALL Codex_EnableLightStyle(JNIEnv* env, jclass, jint) { }
void JNICALL Codex_DisableLightStyle(JNIEnv* env, jclass, jint) { }
jboolean JNICALL Codex_IsActorGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsPlayerGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsItemGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsArmorGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsWeaponGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsRegionGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_IsPropGuid(JNIEnv* env, jclass, jint) { return JNI_FALSE; }
void JNICALL Codex_BeginCutscene(JNIEnv* env, jclass, jint, jint) { }
void JNICALL Codex_EndCutscene(JNIEnv* env, jclass, jint, jint) { }
jboolean JNICALL Codex_ExecuteConversation(JNIEnv* env, jclass, jint, jstring, jstring, jint, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_BeginConversation(JNIEnv* env, jclass, jint, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_EndConversation(JNIEnv* env, jclass, jint, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_AddBuySell(JNIEnv* env, jclass, jint, jstring, jint, jstring, jint, jfloat, jfloat, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_ExecuteBuySell(JNIEnv* env, jclass, jint, jint, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_BeginBuySell(JNIEnv* env, jclass, jint, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_EndBuySell(JNIEnv* env, jclass, jint, jint) { return JNI_FALSE; }
void JNICALL Codex_RefillAllBuySells(JNIEnv* env, jclass) { }
jboolean JNICALL Codex_ExecuteText(JNIEnv* env, jclass, jint, jint, jint, jstring) { return JNI_FALSE; }
jboolean JNICALL Codex_PlayVideo(JNIEnv* env, jclass, jint, jstring, jint) { return JNI_FALSE; }
jboolean JNICALL Codex_NetIsConnected(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL Codex_NetIsServer(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL Codex_NetIsClient(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL Codex_NetIsNoAutoConversations(JNIEnv* env, jclass) { return JNI_FALSE; }
jboolean JNICALL Codex_NetIsNoAutoAdvance(JNIEnv* env, jclass) { return JNI_FALSE; }
jint JNICALL Codex_AIGetMainFlags(JNIEnv* env, jclass) { return 0; }
jint JNICALL Codex_AISetMainFlags(JNIEnv* env, jclass, jint) { return 0; }
jint JNICALL Codex_AIClearMainFlags(JNIEnv* env, jclass, jint) { return 0; }
jstring JNICALL Codex_GetWeatherEffect(JNIEnv* env, jclass) { return codexMain_NewString(env, ""); }
void JNICALL Codex_SetWeatherEffect(JNIEnv* env, jclass, jstring) { }

const JNINativeMethod g_aConsoleNatives[] = {
    {const_cast<char*>("Print"), const_cast<char*>("(IILjava/lang/String;I)V"), reinterpret_cast<void*>(&Console_Print)},
    {const_cast<char*>("PrintKLS"), const_cast<char*>("(IILjava/lang/String;I)V"), reinterpret_cast<void*>(&Console_PrintKLS)},
    {const_cast<char*>("PrintFormatKLS"), const_cast<char*>("(IILjava/lang/String;Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Console_PrintFormatKLS)},
    {const_cast<char*>("Clear"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(&Console_Clear)},
    {const_cast<char*>("Execute"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Console_Execute)},
};
const JNINativeMethod g_aSystemNatives[] = {
    {const_cast<char*>("GetGameTime"), const_cast<char*>("()I"), reinterpret_cast<void*>(&System_GetGameTime)},
    {const_cast<char*>("GetTimeScale"), const_cast<char*>("()F"), reinterpret_cast<void*>(&System_GetTimeScale)},
    {const_cast<char*>("SetTimeScale"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&System_SetTimeScale)},
    {const_cast<char*>("GetPlatformDate"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&System_GetPlatformDate)},
    {const_cast<char*>("GetPlatformTime"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&System_GetPlatformTime)},
    {const_cast<char*>("GetInventoryPaneState"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&System_GetInventoryPaneState)},
    {const_cast<char*>("SetInventoryPaneState"), const_cast<char*>("(Z)Z"), reinterpret_cast<void*>(&System_SetInventoryPaneState)},
    {const_cast<char*>("GetCharacterPaneState"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&System_GetCharacterPaneState)},
    {const_cast<char*>("SetCharacterPaneState"), const_cast<char*>("(Z)Z"), reinterpret_cast<void*>(&System_SetCharacterPaneState)},
    {const_cast<char*>("GetStatusPaneState"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&System_GetStatusPaneState)},
    {const_cast<char*>("SetStatusPaneState"), const_cast<char*>("(Z)Z"), reinterpret_cast<void*>(&System_SetStatusPaneState)},
    {const_cast<char*>("MessageBox"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&System_MessageBox)},
};
const JNINativeMethod g_aSequenceNatives[] = {
    {const_cast<char*>("ChangeChronicle"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&Sequence_ChangeChronicle)},
    {const_cast<char*>("ChangeScene"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"), reinterpret_cast<void*>(&Sequence_ChangeScene)},
    {const_cast<char*>("ChangeExit"), const_cast<char*>("(Ljava/lang/String;ILjava/lang/String;I)Z"), reinterpret_cast<void*>(&Sequence_ChangeExit)},
    {const_cast<char*>("OpenExit"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Sequence_OpenExit)},
    {const_cast<char*>("CloseExit"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Sequence_CloseExit)},
    {const_cast<char*>("IsExitClosed"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Sequence_IsExitClosed)},
    {const_cast<char*>("IsExitValid"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Sequence_IsExitValid)},
    {const_cast<char*>("GetNumLocations"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetNumLocations)},
    {const_cast<char*>("GetCurrentLocation"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetCurrentLocation)},
    {const_cast<char*>("GetLocationName"), const_cast<char*>("(I)Ljava/lang/String;"), reinterpret_cast<void*>(&Sequence_GetLocationName)},
    {const_cast<char*>("GetLocationFlags"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Sequence_GetLocationFlags)},
    {const_cast<char*>("SetLocationFlags"), const_cast<char*>("(Ljava/lang/String;I)I"), reinterpret_cast<void*>(&Sequence_SetLocationFlags)},
    {const_cast<char*>("ClearLocationFlags"), const_cast<char*>("(Ljava/lang/String;I)I"), reinterpret_cast<void*>(&Sequence_ClearLocationFlags)},
    {const_cast<char*>("GetPortalLocation"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetPortalLocation)},
    {const_cast<char*>("SetPortalLocation"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Sequence_SetPortalLocation)},
    {const_cast<char*>("GetReviveLocation"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetReviveLocation)},
    {const_cast<char*>("SetReviveLocation"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Sequence_SetReviveLocation)},
    {const_cast<char*>("GetChronicleInfoFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetChronicleInfoFlags)},
    {const_cast<char*>("GetKSSIndex"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_GetKSSIndex)},
    {const_cast<char*>("SetKSSIndex"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Sequence_SetKSSIndex)},
    {const_cast<char*>("CreateTeleporter"), const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;II)Z"), reinterpret_cast<void*>(&Sequence_CreateTeleporter)},
    {const_cast<char*>("ActivateTeleporter"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Sequence_ActivateTeleporter)},
    {const_cast<char*>("GetChronicleFlag"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Sequence_GetChronicleFlag)},
    {const_cast<char*>("SetChronicleFlag"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Sequence_SetChronicleFlag)},
    {const_cast<char*>("ClearChronicleFlag"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Sequence_ClearChronicleFlag)},
    {const_cast<char*>("ToggleChronicleFlag"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Sequence_ToggleChronicleFlag)},
    {const_cast<char*>("ClearAllChronicleFlags"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sequence_ClearAllChronicleFlags)},
    {const_cast<char*>("Jump"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Sequence_Jump)},
    {const_cast<char*>("PlayerJump"), const_cast<char*>("(Ljava/lang/String;II)V"), reinterpret_cast<void*>(&Sequence_PlayerJump)},
    {const_cast<char*>("TakeExit"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(&Sequence_TakeExit)},
    {const_cast<char*>("SaveGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sequence_SaveGame)},
    {const_cast<char*>("EndGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sequence_EndGame)},
    {const_cast<char*>("SetupAdvance"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Sequence_SetupAdvance)},
    {const_cast<char*>("Advance"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Sequence_Advance)},
    {const_cast<char*>("Vault"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Sequence_Vault)},
    {const_cast<char*>("SaveBoolean"), const_cast<char*>("(Z)Z"), reinterpret_cast<void*>(&Sequence_SaveBoolean)},
    {const_cast<char*>("RestoreBoolean"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Sequence_RestoreBoolean)},
    {const_cast<char*>("SaveInt"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Sequence_SaveInt)},
    {const_cast<char*>("RestoreInt"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sequence_RestoreInt)},
    {const_cast<char*>("SaveFloat"), const_cast<char*>("(F)Z"), reinterpret_cast<void*>(&Sequence_SaveFloat)},
    {const_cast<char*>("RestoreFloat"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Sequence_RestoreFloat)},
    {const_cast<char*>("SaveString"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Sequence_SaveString)},
    {const_cast<char*>("RestoreString"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Sequence_RestoreString)},
};
const JNINativeMethod g_aThingNatives[] = {
    {const_cast<char*>("Trigger"), const_cast<char*>("(IIFFFF)Z"), reinterpret_cast<void*>(&Thing_Trigger)},
    {const_cast<char*>("SpawnThing"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Thing_SpawnThing)},
    {const_cast<char*>("SpawnThingNear"), const_cast<char*>("(Ljava/lang/String;FI)I"), reinterpret_cast<void*>(&Thing_SpawnThingNear)},
    {const_cast<char*>("SpawnTreasure"), const_cast<char*>("(IZ)I"), reinterpret_cast<void*>(&Thing_SpawnTreasure)},
    {const_cast<char*>("GuidFromCastID"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Thing_GuidFromCastID)},
    {const_cast<char*>("Remove"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_Remove)},
    {const_cast<char*>("ReleaseAllCaptures"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Thing_ReleaseAllCaptures)},
    {const_cast<char*>("GetExpireTime"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetExpireTime)},
    {const_cast<char*>("SetExpireTime"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetExpireTime)},
    {const_cast<char*>("GetName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Thing_GetName)},
    {const_cast<char*>("GetTemplateName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Thing_GetTemplateName)},
    {const_cast<char*>("GetDescriptionID"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Thing_GetDescriptionID)},
    {const_cast<char*>("SetDescriptionID"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Thing_SetDescriptionID)},
    {const_cast<char*>("GetLocationNum"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetLocationNum)},
    {const_cast<char*>("GetSector"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetSector)},
    {const_cast<char*>("FirstInSector"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_FirstInSector)},
    {const_cast<char*>("NextInSector"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_NextInSector)},
    {const_cast<char*>("PrevInSector"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_PrevInSector)},
    {const_cast<char*>("FirstInWorld"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_FirstInWorld)},
    {const_cast<char*>("NextInWorld"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_NextInWorld)},
    {const_cast<char*>("PrevInWorld"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_PrevInWorld)},
    {const_cast<char*>("GetThingType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetThingType)},
    {const_cast<char*>("GetRenderType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetRenderType)},
    {const_cast<char*>("GetMoveType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetMoveType)},
    {const_cast<char*>("SetMoveType"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetMoveType)},
    {const_cast<char*>("GetCollideType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetCollideType)},
    {const_cast<char*>("SetCollideType"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetCollideType)},
    {const_cast<char*>("GetCollideRadius"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Thing_GetCollideRadius)},
    {const_cast<char*>("SetCollideRadius"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Thing_SetCollideRadius)},
    {const_cast<char*>("GetCollideHeight"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Thing_GetCollideHeight)},
    {const_cast<char*>("SetCollideHeight"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Thing_SetCollideHeight)},
    {const_cast<char*>("GetThingFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetThingFlags)},
    {const_cast<char*>("SetThingFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetThingFlags)},
    {const_cast<char*>("ClearThingFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_ClearThingFlags)},
    {const_cast<char*>("GetRenderFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetRenderFlags)},
    {const_cast<char*>("SetRenderFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetRenderFlags)},
    {const_cast<char*>("ClearRenderFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_ClearRenderFlags)},
    {const_cast<char*>("GetPhysicsFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetPhysicsFlags)},
    {const_cast<char*>("SetPhysicsFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_SetPhysicsFlags)},
    {const_cast<char*>("ClearPhysicsFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_ClearPhysicsFlags)},
    {const_cast<char*>("GetPosition"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&Thing_GetPosition)},
    {const_cast<char*>("SetPosition"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_SetPosition)},
    {const_cast<char*>("GetOrientation"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&Thing_GetOrientation)},
    {const_cast<char*>("SetOrientation"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_SetOrientation)},
    {const_cast<char*>("GetVelocity"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&Thing_GetVelocity)},
    {const_cast<char*>("SetVelocity"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_SetVelocity)},
    {const_cast<char*>("GetRotVelocity"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&Thing_GetRotVelocity)},
    {const_cast<char*>("SetRotVelocity"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_SetRotVelocity)},
    {const_cast<char*>("IsMoving"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_IsMoving)},
    {const_cast<char*>("Stop"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_Stop)},
    {const_cast<char*>("GetNumFrames"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetNumFrames)},
    {const_cast<char*>("GetCurFrame"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetCurFrame)},
    {const_cast<char*>("GetGoalFrame"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetGoalFrame)},
    {const_cast<char*>("GetFramePosition"), const_cast<char*>("(I)[F"), reinterpret_cast<void*>(&Thing_GetFramePosition)},
    {const_cast<char*>("SetFramePosition"), const_cast<char*>("(I[F)Z"), reinterpret_cast<void*>(&Thing_SetFramePosition)},
    {const_cast<char*>("GetFrameOrientation"), const_cast<char*>("(I)[F"), reinterpret_cast<void*>(&Thing_GetFrameOrientation)},
    {const_cast<char*>("SetFrameOrientation"), const_cast<char*>("(I[F)Z"), reinterpret_cast<void*>(&Thing_SetFrameOrientation)},
    {const_cast<char*>("ClearFrames"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_ClearFrames)},
    {const_cast<char*>("AllocateFrames"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Thing_AllocateFrames)},
    {const_cast<char*>("MoveToFrame"), const_cast<char*>("(IF)Z"), reinterpret_cast<void*>(&Thing_MoveToFrame)},
    {const_cast<char*>("RotatePivot"), const_cast<char*>("(IF)Z"), reinterpret_cast<void*>(&Thing_RotatePivot)},
    {const_cast<char*>("LookAtThing"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Thing_LookAtThing)},
    {const_cast<char*>("LookAtPos"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_LookAtPos)},
    {const_cast<char*>("FireProjectileAtThing"), const_cast<char*>("(Ljava/lang/String;I[F)I"), reinterpret_cast<void*>(&Thing_FireProjectileAtThing)},
    {const_cast<char*>("FireProjectileAtPos"), const_cast<char*>("(Ljava/lang/String;[F[F)I"), reinterpret_cast<void*>(&Thing_FireProjectileAtPos)},
    {const_cast<char*>("SetAlpha"), const_cast<char*>("(FF)V"), reinterpret_cast<void*>(&Thing_SetAlpha)},
    {const_cast<char*>("SetScale"), const_cast<char*>("(FF)V"), reinterpret_cast<void*>(&Thing_SetScale)},
    {const_cast<char*>("SetScale"), const_cast<char*>("([FF)V"), reinterpret_cast<void*>(&Thing_SetScale_2)},
    {const_cast<char*>("SetShell"), const_cast<char*>("(Ljava/lang/String;IFFFF)V"), reinterpret_cast<void*>(&Thing_SetShell)},
    {const_cast<char*>("EndShell"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Thing_EndShell)},
    {const_cast<char*>("SetModel"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Thing_SetModel)},
    {const_cast<char*>("SetFoley"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Thing_SetFoley)},
    {const_cast<char*>("PlayFoleyMode"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_PlayFoleyMode)},
    {const_cast<char*>("PlayMotionSetMode"), const_cast<char*>("(IZF)I"), reinterpret_cast<void*>(&Thing_PlayMotionSetMode)},
    {const_cast<char*>("StopMotion"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Thing_StopMotion)},
    {const_cast<char*>("StopAction"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Thing_StopAction)},
    {const_cast<char*>("FreezeAnimations"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_FreezeAnimations)},
    {const_cast<char*>("UnfreezeAnimations"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_UnfreezeAnimations)},
    {const_cast<char*>("GetSurfaceMaterial"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Thing_GetSurfaceMaterial)},
    {const_cast<char*>("AttachThing"), const_cast<char*>("(II[FI)Z"), reinterpret_cast<void*>(&Thing_AttachThing)},
    {const_cast<char*>("DetachThing"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Thing_DetachThing)},
    {const_cast<char*>("DetachAllThings"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_DetachAllThings)},
    {const_cast<char*>("GetNumAttachments"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetNumAttachments)},
    {const_cast<char*>("GetNthAttachment"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_GetNthAttachment)},
    {const_cast<char*>("GetAttachedToThing"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetAttachedToThing)},
    {const_cast<char*>("FindBone"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Thing_FindBone)},
    {const_cast<char*>("FindBoneOffset"), const_cast<char*>("(I)[F"), reinterpret_cast<void*>(&Thing_FindBoneOffset)},
    {const_cast<char*>("ClearDynamicLight"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_ClearDynamicLight)},
    {const_cast<char*>("AllocateDynamicLight"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_AllocateDynamicLight)},
    {const_cast<char*>("GetDynamicLightIntensity"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Thing_GetDynamicLightIntensity)},
    {const_cast<char*>("SetDynamicLightIntensity"), const_cast<char*>("(F)Z"), reinterpret_cast<void*>(&Thing_SetDynamicLightIntensity)},
    {const_cast<char*>("GetDynamicLightRadius"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Thing_GetDynamicLightRadius)},
    {const_cast<char*>("SetDynamicLightRadius"), const_cast<char*>("(F)Z"), reinterpret_cast<void*>(&Thing_SetDynamicLightRadius)},
    {const_cast<char*>("GetDynamicLightColor"), const_cast<char*>("()[F"), reinterpret_cast<void*>(&Thing_GetDynamicLightColor)},
    {const_cast<char*>("SetDynamicLightColor"), const_cast<char*>("([F)Z"), reinterpret_cast<void*>(&Thing_SetDynamicLightColor)},
    {const_cast<char*>("GetDynamicLightMaterial"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Thing_GetDynamicLightMaterial)},
    {const_cast<char*>("SetDynamicLightMaterial"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Thing_SetDynamicLightMaterial)},
    {const_cast<char*>("GetDynamicLightStyle"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Thing_GetDynamicLightStyle)},
    {const_cast<char*>("SetDynamicLightStyle"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Thing_SetDynamicLightStyle)},
    {const_cast<char*>("EnableEmitter"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_EnableEmitter)},
    {const_cast<char*>("DisableEmitter"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Thing_DisableEmitter)},
};
const JNINativeMethod g_aActorNatives[] = {
    {const_cast<char*>("GetActorType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorType)},
    {const_cast<char*>("SetActorType"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorType)},
    {const_cast<char*>("GetActorFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorFlags)},
    {const_cast<char*>("GetActorFlags2"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorFlags2)},
    {const_cast<char*>("SetActorFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorFlags)},
    {const_cast<char*>("SetActorFlags2"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorFlags2)},
    {const_cast<char*>("ClearActorFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_ClearActorFlags)},
    {const_cast<char*>("ClearActorFlags2"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_ClearActorFlags2)},
    {const_cast<char*>("GetActorClanId"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorClanId)},
    {const_cast<char*>("GetActorClan"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Actor_GetActorClan)},
    {const_cast<char*>("SetActorClan"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Actor_SetActorClan)},
    {const_cast<char*>("GetActorTeam"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorTeam)},
    {const_cast<char*>("SetActorTeam"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorTeam)},
    {const_cast<char*>("GetActorOriTeam"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorOriTeam)},
    {const_cast<char*>("SetActorOriTeam"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorOriTeam)},
    {const_cast<char*>("GetActorClanBeckoningTemplate"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Actor_GetActorClanBeckoningTemplate)},
    {const_cast<char*>("GetActorClanShapeTemplate"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Actor_GetActorClanShapeTemplate)},
    {const_cast<char*>("GetActorAura"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Actor_GetActorAura)},
    {const_cast<char*>("SetActorAura"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&Actor_SetActorAura)},
    {const_cast<char*>("SetActorPredefinedAura"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Actor_SetActorPredefinedAura)},
    {const_cast<char*>("GetActorXPValue"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorXPValue)},
    {const_cast<char*>("SetActorXPValue"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_SetActorXPValue)},
    {const_cast<char*>("GetActorHealth"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Actor_GetActorHealth)},
    {const_cast<char*>("SetActorHealth"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Actor_SetActorHealth)},
    {const_cast<char*>("GetActorMaxHealth"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Actor_GetActorMaxHealth)},
    {const_cast<char*>("SetActorMaxHealth"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Actor_SetActorMaxHealth)},
    {const_cast<char*>("GetActorWalkSpeed"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Actor_GetActorWalkSpeed)},
    {const_cast<char*>("SetActorWalkSpeed"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Actor_SetActorWalkSpeed)},
    {const_cast<char*>("GetActorRunSpeed"), const_cast<char*>("()F"), reinterpret_cast<void*>(&Actor_GetActorRunSpeed)},
    {const_cast<char*>("SetActorRunSpeed"), const_cast<char*>("(F)F"), reinterpret_cast<void*>(&Actor_SetActorRunSpeed)},
    {const_cast<char*>("GetActorStat"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorStat)},
    {const_cast<char*>("SetActorStat"), const_cast<char*>("(IF)F"), reinterpret_cast<void*>(&Actor_SetActorStat)},
    {const_cast<char*>("GetActorBaseStat"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorBaseStat)},
    {const_cast<char*>("SetActorBaseStat"), const_cast<char*>("(IF)F"), reinterpret_cast<void*>(&Actor_SetActorBaseStat)},
    {const_cast<char*>("GetActorSoak"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorSoak)},
    {const_cast<char*>("SetActorSoak"), const_cast<char*>("(IF)F"), reinterpret_cast<void*>(&Actor_SetActorSoak)},
    {const_cast<char*>("GetActorBaseSoak"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorBaseSoak)},
    {const_cast<char*>("SetActorBaseSoak"), const_cast<char*>("(IF)F"), reinterpret_cast<void*>(&Actor_SetActorBaseSoak)},
    {const_cast<char*>("DamageActor"), const_cast<char*>("(FII)Z"), reinterpret_cast<void*>(&Actor_DamageActor)},
    {const_cast<char*>("HealActor"), const_cast<char*>("(F)Z"), reinterpret_cast<void*>(&Actor_HealActor)},
    {const_cast<char*>("ReviveActor"), const_cast<char*>("(FF)Z"), reinterpret_cast<void*>(&Actor_ReviveActor)},
    {const_cast<char*>("CancelActorAction"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_CancelActorAction)},
    {const_cast<char*>("Feed"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Actor_Feed)},
    {const_cast<char*>("StopFeeding"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Actor_StopFeeding)},
    {const_cast<char*>("SendActorToPos"), const_cast<char*>("([FF)Z"), reinterpret_cast<void*>(&Actor_SendActorToPos)},
    {const_cast<char*>("PlayActorFoleyMode"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_PlayActorFoleyMode)},
    {const_cast<char*>("PlayActorMotionSetMode"), const_cast<char*>("(IZF)I"), reinterpret_cast<void*>(&Actor_PlayActorMotionSetMode)},
    {const_cast<char*>("StopActorMotion"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Actor_StopActorMotion)},
    {const_cast<char*>("StopActorAction"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Actor_StopActorAction)},
    {const_cast<char*>("ActorStill"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorStill)},
    {const_cast<char*>("ActorActionAttack"), const_cast<char*>("(III)Z"), reinterpret_cast<void*>(&Actor_ActorActionAttack)},
    {const_cast<char*>("ActorActionActivate"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Actor_ActorActionActivate)},
    {const_cast<char*>("ActorActionPickup"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Actor_ActorActionPickup)},
    {const_cast<char*>("ActorActionUnstake"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Actor_ActorActionUnstake)},
    {const_cast<char*>("ActorActionCast"), const_cast<char*>("(ILjava/lang/String;)Z"), reinterpret_cast<void*>(&Actor_ActorActionCast)},
    {const_cast<char*>("ActorActionCastPos"), const_cast<char*>("([FLjava/lang/String;)Z"), reinterpret_cast<void*>(&Actor_ActorActionCastPos)},
    {const_cast<char*>("ActorFrenzy"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorFrenzy)},
    {const_cast<char*>("ActorUnfrenzy"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorUnfrenzy)},
    {const_cast<char*>("IsActorRestrained"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_IsActorRestrained)},
    {const_cast<char*>("ActorRestrain"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorRestrain)},
    {const_cast<char*>("ActorUnrestrain"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorUnrestrain)},
    {const_cast<char*>("ActorShapeShift"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Actor_ActorShapeShift)},
    {const_cast<char*>("ActorEndShapeShift"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_ActorEndShapeShift)},
    {const_cast<char*>("IsActorShapeShifted"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_IsActorShapeShifted)},
    {const_cast<char*>("OverrideActorWeapon"), const_cast<char*>("(Ljava/lang/String;ZZ)Z"), reinterpret_cast<void*>(&Actor_OverrideActorWeapon)},
    {const_cast<char*>("CancelOverrideActorWeapon"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_CancelOverrideActorWeapon)},
    {const_cast<char*>("SetActorNoItemArmor"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&Actor_SetActorNoItemArmor)},
    {const_cast<char*>("EnableActorArmor"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(&Actor_EnableActorArmor)},
    {const_cast<char*>("EnableActorWeapon"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(&Actor_EnableActorWeapon)},
    {const_cast<char*>("EnableActorShield"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(&Actor_EnableActorShield)},
    {const_cast<char*>("GetActorFirstInventoryItem"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorFirstInventoryItem)},
    {const_cast<char*>("GetActorHeldItem"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_GetActorHeldItem)},
    {const_cast<char*>("DestroyActorHeldItem"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_DestroyActorHeldItem)},
    {const_cast<char*>("AddToActorInventory"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Actor_AddToActorInventory)},
    {const_cast<char*>("GetActorDisciplineLevel"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Actor_GetActorDisciplineLevel)},
    {const_cast<char*>("SetActorDisciplineLevel"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Actor_SetActorDisciplineLevel)},
    {const_cast<char*>("SetActorDisciplineSlot"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Actor_SetActorDisciplineSlot)},
    {const_cast<char*>("FindActorEffect"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_FindActorEffect)},
    {const_cast<char*>("FindActorEffect"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Actor_FindActorEffect_2)},
    {const_cast<char*>("FindActorEffect"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(&Actor_FindActorEffect_3)},
    {const_cast<char*>("AddActorEffectByLevel"), const_cast<char*>("(Ljava/lang/String;IIIIIF)I"), reinterpret_cast<void*>(&Actor_AddActorEffectByLevel)},
    {const_cast<char*>("AddActorEffectByValue"), const_cast<char*>("(Ljava/lang/String;IFIIIF)I"), reinterpret_cast<void*>(&Actor_AddActorEffectByValue)},
    {const_cast<char*>("RemoveActorEffect"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Actor_RemoveActorEffect)},
    {const_cast<char*>("RemoveActorEffect"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Actor_RemoveActorEffect_2)},
    {const_cast<char*>("GetActorEffectLevel"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_GetActorEffectLevel)},
    {const_cast<char*>("GetActorEffectLevel"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Actor_GetActorEffectLevel_2)},
    {const_cast<char*>("GetActorEffectValue"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorEffectValue)},
    {const_cast<char*>("GetActorEffectValue"), const_cast<char*>("(Ljava/lang/String;)F"), reinterpret_cast<void*>(&Actor_GetActorEffectValue_2)},
    {const_cast<char*>("GetActorEffectIntParam"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Actor_GetActorEffectIntParam)},
    {const_cast<char*>("GetActorEffectIntParam"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Actor_GetActorEffectIntParam_2)},
    {const_cast<char*>("GetActorEffectFloatParam"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Actor_GetActorEffectFloatParam)},
    {const_cast<char*>("GetActorEffectFloatParam"), const_cast<char*>("(Ljava/lang/String;)F"), reinterpret_cast<void*>(&Actor_GetActorEffectFloatParam_2)},
    {const_cast<char*>("ExpandActorEffect"), const_cast<char*>("(IIZ)Z"), reinterpret_cast<void*>(&Actor_ExpandActorEffect)},
    {const_cast<char*>("ExpandActorEffect"), const_cast<char*>("(Ljava/lang/String;IZ)Z"), reinterpret_cast<void*>(&Actor_ExpandActorEffect_2)},
    {const_cast<char*>("ComputeActorEffectsValue"), const_cast<char*>("(II)F"), reinterpret_cast<void*>(&Actor_ComputeActorEffectsValue)},
    {const_cast<char*>("AIGetTarget"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIGetTarget)},
    {const_cast<char*>("AISetTarget"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Actor_AISetTarget)},
    {const_cast<char*>("AIGetMode"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIGetMode)},
    {const_cast<char*>("AIIsModeLocked"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_AIIsModeLocked)},
    {const_cast<char*>("AILockMode"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_AILockMode)},
    {const_cast<char*>("AIUnlockMode"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_AIUnlockMode)},
    {const_cast<char*>("AIIsFrenzied"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_AIIsFrenzied)},
    {const_cast<char*>("AIIsPossessed"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Actor_AIIsPossessed)},
    {const_cast<char*>("AIIsAfraid"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIIsAfraid)},
    {const_cast<char*>("AIIsDazed"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIIsDazed)},
    {const_cast<char*>("AIIsMesmerized"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIIsMesmerized)},
    {const_cast<char*>("AIIsPossessing"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIIsPossessing)},
    {const_cast<char*>("AIIsPet"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIIsPet)},
    {const_cast<char*>("AIGetNumPets"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIGetNumPets)},
    {const_cast<char*>("AIGetMindFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Actor_AIGetMindFlags)},
};
const JNINativeMethod g_aPlayerNatives[] = {
    {const_cast<char*>("GetPlayerName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Player_GetPlayerName)},
    {const_cast<char*>("SetPlayerName"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Player_SetPlayerName)},
    {const_cast<char*>("AwardPlayerExperience"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Player_AwardPlayerExperience)},
    {const_cast<char*>("GetPlayerGroupLevel"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Player_GetPlayerGroupLevel)},
    {const_cast<char*>("SetPlayerGroupLevel"), const_cast<char*>("(Ljava/lang/String;I)I"), reinterpret_cast<void*>(&Player_SetPlayerGroupLevel)},
    {const_cast<char*>("GetNumPartyPlayers"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Player_GetNumPartyPlayers)},
    {const_cast<char*>("GetPartyPlayer"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Player_GetPartyPlayer)},
    {const_cast<char*>("GetCurrentPlayer"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Player_GetCurrentPlayer)},
    {const_cast<char*>("SetCurrentPlayer"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Player_SetCurrentPlayer)},
    {const_cast<char*>("AddToParty"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Player_AddToParty)},
    {const_cast<char*>("RemoveFromParty"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Player_RemoveFromParty)},
    {const_cast<char*>("GetMaxMPPlayers"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Player_GetMaxMPPlayers)},
    {const_cast<char*>("GetNumMPPlayers"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Player_GetNumMPPlayers)},
    {const_cast<char*>("GetMPPlayer"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Player_GetMPPlayer)},
    {const_cast<char*>("TeleportPartyToEntrance"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Player_TeleportPartyToEntrance)},
    {const_cast<char*>("TeleportPartyToConversation"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Player_TeleportPartyToConversation)},
    {const_cast<char*>("AwardPartyExperience"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Player_AwardPartyExperience)},
    {const_cast<char*>("GetPlayerDisciplineState"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Player_GetPlayerDisciplineState)},
    {const_cast<char*>("SetPlayerDisciplineState"), const_cast<char*>("(Ljava/lang/String;Z)Z"), reinterpret_cast<void*>(&Player_SetPlayerDisciplineState)},
    {const_cast<char*>("GetPlayerDisciplineReloadTime"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Player_GetPlayerDisciplineReloadTime)},
    {const_cast<char*>("SetPlayerHeadModel"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Player_SetPlayerHeadModel)},
};
const JNINativeMethod g_aItemNatives[] = {
    {const_cast<char*>("GetItemFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Item_GetItemFlags)},
    {const_cast<char*>("SetItemFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Item_SetItemFlags)},
    {const_cast<char*>("ClearItemFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Item_ClearItemFlags)},
    {const_cast<char*>("GetNextInventoryItem"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Item_GetNextInventoryItem)},
    {const_cast<char*>("GetPrevInventoryItem"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Item_GetPrevInventoryItem)},
    {const_cast<char*>("RemoveItemFromInventory"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Item_RemoveItemFromInventory)},
};
const JNINativeMethod g_aPropNatives[] = {
    {const_cast<char*>("GetPropFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Prop_GetPropFlags)},
    {const_cast<char*>("SetPropFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Prop_SetPropFlags)},
    {const_cast<char*>("ClearPropFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Prop_ClearPropFlags)},
};
const JNINativeMethod g_aProjectileNatives[] = {
    {const_cast<char*>("GetProjectileFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Projectile_GetProjectileFlags)},
    {const_cast<char*>("SetProjectileFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Projectile_SetProjectileFlags)},
    {const_cast<char*>("ClearProjectileFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Projectile_ClearProjectileFlags)},
    {const_cast<char*>("GetProjectileDamage"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Projectile_GetProjectileDamage)},
    {const_cast<char*>("SetProjectileDamage"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Projectile_SetProjectileDamage)},
    {const_cast<char*>("GetProjectileDamageType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Projectile_GetProjectileDamageType)},
    {const_cast<char*>("SetProjectileDamageType"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Projectile_SetProjectileDamageType)},
    {const_cast<char*>("GetProjectileOwner"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Projectile_GetProjectileOwner)},
    {const_cast<char*>("SetProjectileOwner"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Projectile_SetProjectileOwner)},
};
const JNINativeMethod g_aRegionNatives[] = {
    {const_cast<char*>("GetRegionFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Region_GetRegionFlags)},
    {const_cast<char*>("SetRegionFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Region_SetRegionFlags)},
    {const_cast<char*>("ClearRegionFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Region_ClearRegionFlags)},
};
const JNINativeMethod g_aEmitterNatives[] = {
    {const_cast<char*>("GetEmitterType"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Emitter_GetEmitterType)},
    {const_cast<char*>("GetEmitterName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Emitter_GetEmitterName)},
    {const_cast<char*>("GetEmitterIntMember"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Emitter_GetEmitterIntMember)},
    {const_cast<char*>("GetEmitterFloatMember"), const_cast<char*>("(I)F"), reinterpret_cast<void*>(&Emitter_GetEmitterFloatMember)},
    {const_cast<char*>("GetEmitterVectorMember"), const_cast<char*>("(I)[F"), reinterpret_cast<void*>(&Emitter_GetEmitterVectorMember)},
    {const_cast<char*>("SetEmitterIntMember"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Emitter_SetEmitterIntMember)},
    {const_cast<char*>("SetEmitterFloatMember"), const_cast<char*>("(IF)Z"), reinterpret_cast<void*>(&Emitter_SetEmitterFloatMember)},
    {const_cast<char*>("SetEmitterVectorMember"), const_cast<char*>("(I[F)Z"), reinterpret_cast<void*>(&Emitter_SetEmitterVectorMember)},
};
const JNINativeMethod g_aWorldNatives[] = {
    {const_cast<char*>("GetName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&World_GetName)},
    {const_cast<char*>("GetFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&World_GetFlags)},
    {const_cast<char*>("SetFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&World_SetFlags)},
    {const_cast<char*>("ClearFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&World_ClearFlags)},
    {const_cast<char*>("GetNumSectors"), const_cast<char*>("()I"), reinterpret_cast<void*>(&World_GetNumSectors)},
    {const_cast<char*>("GetSector"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&World_GetSector)},
    {const_cast<char*>("GetNumMaterials"), const_cast<char*>("()I"), reinterpret_cast<void*>(&World_GetNumMaterials)},
    {const_cast<char*>("GetFirstThing"), const_cast<char*>("()I"), reinterpret_cast<void*>(&World_GetFirstThing)},
    {const_cast<char*>("CreateThing"), const_cast<char*>("(Ljava/lang/String;[F[F)I"), reinterpret_cast<void*>(&World_CreateThing)},
    {const_cast<char*>("CreateTreasure"), const_cast<char*>("(I[F[FZ)I"), reinterpret_cast<void*>(&World_CreateTreasure)},
    {const_cast<char*>("GetLastEmitterRenderCount"), const_cast<char*>("()I"), reinterpret_cast<void*>(&World_GetLastEmitterRenderCount)},
};
const JNINativeMethod g_aSectorNatives[] = {
    {const_cast<char*>("FindAtPos"), const_cast<char*>("([FI)I"), reinterpret_cast<void*>(&Sector_FindAtPos)},
    {const_cast<char*>("GetFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetFlags)},
    {const_cast<char*>("SetFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Sector_SetFlags)},
    {const_cast<char*>("ClearFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Sector_ClearFlags)},
    {const_cast<char*>("GetNumVertices"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetNumVertices)},
    {const_cast<char*>("GetNumSurfaces"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetNumSurfaces)},
    {const_cast<char*>("GetNumPortals"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetNumPortals)},
    {const_cast<char*>("GetNumRegions"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetNumRegions)},
    {const_cast<char*>("GetFirstThing"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sector_GetFirstThing)},
    {const_cast<char*>("EnablePortals"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Sector_EnablePortals)},
    {const_cast<char*>("DisablePortals"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Sector_DisablePortals)},
};
const JNINativeMethod g_aCameraNatives[] = {
    {const_cast<char*>("SetupCutscene"), const_cast<char*>("(III)V"), reinterpret_cast<void*>(&Camera_SetupCutscene)},
    {const_cast<char*>("SetShot"), const_cast<char*>("(IIIIIF)V"), reinterpret_cast<void*>(&Camera_SetShot)},
    {const_cast<char*>("Release"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Camera_Release)},
    {const_cast<char*>("PlayPath"), const_cast<char*>("(IILjava/lang/String;F)Z"), reinterpret_cast<void*>(&Camera_PlayPath)},
    {const_cast<char*>("AddFade"), const_cast<char*>("(IFFFZ)I"), reinterpret_cast<void*>(&Camera_AddFade)},
    {const_cast<char*>("AddFlash"), const_cast<char*>("(IFFFIZ)I"), reinterpret_cast<void*>(&Camera_AddFlash)},
    {const_cast<char*>("AddFilter"), const_cast<char*>("(IFI)I"), reinterpret_cast<void*>(&Camera_AddFilter)},
    {const_cast<char*>("ClearAllEffects"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Camera_ClearAllEffects)},
    {const_cast<char*>("SetupOneShot"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Camera_SetupOneShot)},
    {const_cast<char*>("ShotType"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Camera_ShotType)},
    {const_cast<char*>("ShotAngle"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Camera_ShotAngle)},
};
const JNINativeMethod g_aQuestNatives[] = {
    {const_cast<char*>("Load"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Quest_Load)},
    {const_cast<char*>("Destroy"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Quest_Destroy)},
    {const_cast<char*>("GetDescription"), const_cast<char*>("(Z)Ljava/lang/String;"), reinterpret_cast<void*>(&Quest_GetDescription)},
    {const_cast<char*>("GetFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Quest_GetFlags)},
    {const_cast<char*>("SetFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Quest_SetFlags)},
    {const_cast<char*>("ClearFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Quest_ClearFlags)},
    {const_cast<char*>("GetNumItems"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Quest_GetNumItems)},
    {const_cast<char*>("GetItemDescription"), const_cast<char*>("(IZ)Ljava/lang/String;"), reinterpret_cast<void*>(&Quest_GetItemDescription)},
    {const_cast<char*>("GetItemFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Quest_GetItemFlags)},
    {const_cast<char*>("SetItemFlags"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(&Quest_SetItemFlags)},
    {const_cast<char*>("ClearItemFlags"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(&Quest_ClearItemFlags)},
    {const_cast<char*>("GetItemNumSteps"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Quest_GetItemNumSteps)},
    {const_cast<char*>("SetItemNumSteps"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(&Quest_SetItemNumSteps)},
    {const_cast<char*>("GetItemCurStep"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Quest_GetItemCurStep)},
    {const_cast<char*>("SetItemCurStep"), const_cast<char*>("(II)I"), reinterpret_cast<void*>(&Quest_SetItemCurStep)},
};
const JNINativeMethod g_aSoundNatives[] = {
    {const_cast<char*>("CreateLocal"), const_cast<char*>("(ILjava/lang/String;IIII)I"), reinterpret_cast<void*>(&Sound_CreateLocal)},
    {const_cast<char*>("CreateAtPos"), const_cast<char*>("(ILjava/lang/String;FFIII[F)I"), reinterpret_cast<void*>(&Sound_CreateAtPos)},
    {const_cast<char*>("CreateAtThing"), const_cast<char*>("(ILjava/lang/String;FFIIII)I"), reinterpret_cast<void*>(&Sound_CreateAtThing)},
    {const_cast<char*>("Stop"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sound_Stop)},
    {const_cast<char*>("StartMusic"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Sound_StartMusic)},
    {const_cast<char*>("StopMusic"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sound_StopMusic)},
    {const_cast<char*>("GetMusicName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Sound_GetMusicName)},
    {const_cast<char*>("SetMusicVolume"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Sound_SetMusicVolume)},
    {const_cast<char*>("GetMusicVolume"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sound_GetMusicVolume)},
    {const_cast<char*>("StartAmbient"), const_cast<char*>("(Ljava/lang/String;I)Z"), reinterpret_cast<void*>(&Sound_StartAmbient)},
    {const_cast<char*>("StopAmbient"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Sound_StopAmbient)},
    {const_cast<char*>("GetAmbientName"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Sound_GetAmbientName)},
    {const_cast<char*>("SetAmbientVolume"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Sound_SetAmbientVolume)},
    {const_cast<char*>("GetAmbientVolume"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Sound_GetAmbientVolume)},
    {const_cast<char*>("PlayVoice"), const_cast<char*>("(ILjava/lang/String;I)F"), reinterpret_cast<void*>(&Sound_PlayVoice)},
};
const JNINativeMethod g_aCollisionNatives[] = {
    {const_cast<char*>("Create"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Collision_Create)},
    {const_cast<char*>("Free"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Collision_Free)},
    {const_cast<char*>("IgnoreAll"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Collision_IgnoreAll)},
    {const_cast<char*>("AcceptType"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Collision_AcceptType)},
    {const_cast<char*>("GetNumResults"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Collision_GetNumResults)},
    {const_cast<char*>("GetResult"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Collision_GetResult)},
    {const_cast<char*>("ThingsInSphere"), const_cast<char*>("([FFI)I"), reinterpret_cast<void*>(&Collision_ThingsInSphere)},
};
const JNINativeMethod g_aCodexNatives[] = {
    {const_cast<char*>("GetChronicleScript"), const_cast<char*>("(I)Ljava/lang/Object;"), reinterpret_cast<void*>(&Codex_GetChronicleScript)},
    {const_cast<char*>("Spawn"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&Codex_Spawn)},
    {const_cast<char*>("SetTimer"), const_cast<char*>("(IIIFFFF)Z"), reinterpret_cast<void*>(&Codex_SetTimer)},
    {const_cast<char*>("KillTimer"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Codex_KillTimer)},
    {const_cast<char*>("KillAllTimers"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_KillAllTimers)},
    {const_cast<char*>("CaptureThing"), const_cast<char*>("(III)Z"), reinterpret_cast<void*>(&Codex_CaptureThing)},
    {const_cast<char*>("ReleaseThing"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Codex_ReleaseThing)},
    {const_cast<char*>("GetClassThing"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Codex_GetClassThing)},
    {const_cast<char*>("GetLocalizedString"), const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"), reinterpret_cast<void*>(&Codex_GetLocalizedString)},
    {const_cast<char*>("FormatKLS"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"), reinterpret_cast<void*>(&Codex_FormatKLS)},
    {const_cast<char*>("MessageAddUser"), const_cast<char*>("(Ljava/lang/String;IIII)I"), reinterpret_cast<void*>(&Codex_MessageAddUser)},
    {const_cast<char*>("MessageAddSystem"), const_cast<char*>("(IIIII)I"), reinterpret_cast<void*>(&Codex_MessageAddSystem)},
    {const_cast<char*>("MessageRemoveByGuid"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Codex_MessageRemoveByGuid)},
    {const_cast<char*>("MessageRemoveByStringId"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&Codex_MessageRemoveByStringId)},
    {const_cast<char*>("MessageRemoveBySystemId"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Codex_MessageRemoveBySystemId)},
    {const_cast<char*>("ClearAllFloatTexts"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Codex_ClearAllFloatTexts)},
    {const_cast<char*>("DisplayFloatText"), const_cast<char*>("(ILjava/lang/String;IIIIIII)V"), reinterpret_cast<void*>(&Codex_DisplayFloatText)},
    {const_cast<char*>("MaterialSetFrame"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Codex_MaterialSetFrame)},
    {const_cast<char*>("MaterialPageFlip"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Codex_MaterialPageFlip)},
    {const_cast<char*>("MaterialFlicker"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Codex_MaterialFlicker)},
    {const_cast<char*>("MaterialGlowRamp"), const_cast<char*>("(Ljava/lang/String;I)V"), reinterpret_cast<void*>(&Codex_MaterialGlowRamp)},
    {const_cast<char*>("MaterialSlide"), const_cast<char*>("(Ljava/lang/String;FFI)V"), reinterpret_cast<void*>(&Codex_MaterialSlide)},
    {const_cast<char*>("MaterialPlayback"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;ZZZ)V"), reinterpret_cast<void*>(&Codex_MaterialPlayback)},
    {const_cast<char*>("PreloadModel"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Codex_PreloadModel)},
    {const_cast<char*>("PreloadTemplate"), const_cast<char*>("(Ljava/lang/String;)Z"), reinterpret_cast<void*>(&Codex_PreloadTemplate)},
    {const_cast<char*>("EnableLightStyle"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Codex_EnableLightStyle)},
    {const_cast<char*>("DisableLightStyle"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&Codex_DisableLightStyle)},
    {const_cast<char*>("IsActorGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsActorGuid)},
    {const_cast<char*>("IsPlayerGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsPlayerGuid)},
    {const_cast<char*>("IsItemGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsItemGuid)},
    {const_cast<char*>("IsArmorGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsArmorGuid)},
    {const_cast<char*>("IsWeaponGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsWeaponGuid)},
    {const_cast<char*>("IsRegionGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsRegionGuid)},
    {const_cast<char*>("IsPropGuid"), const_cast<char*>("(I)Z"), reinterpret_cast<void*>(&Codex_IsPropGuid)},
    {const_cast<char*>("BeginCutscene"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(&Codex_BeginCutscene)},
    {const_cast<char*>("EndCutscene"), const_cast<char*>("(II)V"), reinterpret_cast<void*>(&Codex_EndCutscene)},
    {const_cast<char*>("ExecuteConversation"), const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;III)Z"), reinterpret_cast<void*>(&Codex_ExecuteConversation)},
    {const_cast<char*>("BeginConversation"), const_cast<char*>("(III)Z"), reinterpret_cast<void*>(&Codex_BeginConversation)},
    {const_cast<char*>("EndConversation"), const_cast<char*>("(III)Z"), reinterpret_cast<void*>(&Codex_EndConversation)},
    {const_cast<char*>("AddBuySell"), const_cast<char*>("(ILjava/lang/String;ILjava/lang/String;IFFI)Z"), reinterpret_cast<void*>(&Codex_AddBuySell)},
    {const_cast<char*>("ExecuteBuySell"), const_cast<char*>("(IIII)Z"), reinterpret_cast<void*>(&Codex_ExecuteBuySell)},
    {const_cast<char*>("BeginBuySell"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Codex_BeginBuySell)},
    {const_cast<char*>("EndBuySell"), const_cast<char*>("(II)Z"), reinterpret_cast<void*>(&Codex_EndBuySell)},
    {const_cast<char*>("RefillAllBuySells"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Codex_RefillAllBuySells)},
    {const_cast<char*>("ExecuteText"), const_cast<char*>("(IIILjava/lang/String;)Z"), reinterpret_cast<void*>(&Codex_ExecuteText)},
    {const_cast<char*>("PlayVideo"), const_cast<char*>("(ILjava/lang/String;I)Z"), reinterpret_cast<void*>(&Codex_PlayVideo)},
    {const_cast<char*>("NetIsConnected"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Codex_NetIsConnected)},
    {const_cast<char*>("NetIsServer"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Codex_NetIsServer)},
    {const_cast<char*>("NetIsClient"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Codex_NetIsClient)},
    {const_cast<char*>("NetIsNoAutoConversations"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Codex_NetIsNoAutoConversations)},
    {const_cast<char*>("NetIsNoAutoAdvance"), const_cast<char*>("()Z"), reinterpret_cast<void*>(&Codex_NetIsNoAutoAdvance)},
    {const_cast<char*>("AIGetMainFlags"), const_cast<char*>("()I"), reinterpret_cast<void*>(&Codex_AIGetMainFlags)},
    {const_cast<char*>("AISetMainFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Codex_AISetMainFlags)},
    {const_cast<char*>("AIClearMainFlags"), const_cast<char*>("(I)I"), reinterpret_cast<void*>(&Codex_AIClearMainFlags)},
    {const_cast<char*>("GetWeatherEffect"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(&Codex_GetWeatherEffect)},
    {const_cast<char*>("SetWeatherEffect"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&Codex_SetWeatherEffect)},
};

#define SCRIPT_ROWS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))
ScriptTable aTables[SCRIPT_NUM_TABLES] = {
    {"CodexConsole", SCRIPT_ROWS(g_aConsoleNatives), 0, 0},
    {"CodexSystem", SCRIPT_ROWS(g_aSystemNatives), 0, 0},
    {"CodexSequence", SCRIPT_ROWS(g_aSequenceNatives), 0, 0},
    {"CodexThing", SCRIPT_ROWS(g_aThingNatives), 0, 0},
    {"CodexActor", SCRIPT_ROWS(g_aActorNatives), 0, 0},
    {"CodexPlayer", SCRIPT_ROWS(g_aPlayerNatives), 0, 0},
    {"CodexItem", SCRIPT_ROWS(g_aItemNatives), 0, 0},
    {"CodexProp", SCRIPT_ROWS(g_aPropNatives), 0, 0},
    {"CodexProjectile", SCRIPT_ROWS(g_aProjectileNatives), 0, 0},
    {"CodexRegion", SCRIPT_ROWS(g_aRegionNatives), 0, 0},
    {"CodexThing", SCRIPT_ROWS(g_aEmitterNatives), 0, 0},
    {"CodexWorld", SCRIPT_ROWS(g_aWorldNatives), 0, 0},
    {"CodexSector", SCRIPT_ROWS(g_aSectorNatives), 0, 0},
    {"CodexCamera", SCRIPT_ROWS(g_aCameraNatives), 0, 0},
    {"CodexQuest", SCRIPT_ROWS(g_aQuestNatives), 0, 0},
    {"CodexSound", SCRIPT_ROWS(g_aSoundNatives), 0, 0},
    {"CodexCollision", SCRIPT_ROWS(g_aCollisionNatives), 0, 0},
    {"Codex", SCRIPT_ROWS(g_aCodexNatives), 0, 0},
};
#undef SCRIPT_ROWS

int Register(uint32_t index, jclass classRef)
{
    ScriptTable& t = aTables[index];
    if (!classRef) return 0;
    t.registered = t.numRows;
    t.accepted = codexMain_RegisterNatives(classRef, t.pRows, t.numRows);
    return 1;
}

}  // namespace

int script_RegisterConsoleNatives() { return Register(0, codexConsole_class.classRef); }
int script_RegisterSystemNatives() { return Register(1, codexSystem_class.classRef); }
int script_RegisterSequenceNatives() { return Register(2, codexSequence_class.classRef); }
int script_RegisterThingNatives() { return Register(3, codexThing_aClasses[CODEX_CLASS_THING].classRef); }
int script_RegisterActorNatives() { return Register(4, codexThing_aClasses[CODEX_CLASS_ACTOR].classRef); }
int script_RegisterPlayerNatives() { return Register(5, codexThing_aClasses[CODEX_CLASS_PLAYER].classRef); }
int script_RegisterItemNatives() { return Register(6, codexThing_aClasses[CODEX_CLASS_ITEM].classRef); }
int script_RegisterPropNatives() { return Register(7, codexThing_aClasses[CODEX_CLASS_PROP].classRef); }
int script_RegisterProjectileNatives() { return Register(8, codexThing_aClasses[CODEX_CLASS_PROJECTILE].classRef); }
int script_RegisterRegionNatives() { return Register(9, codexThing_aClasses[CODEX_CLASS_REGION].classRef); }
int script_RegisterEmitterNatives() { return Register(10, codexThing_aClasses[CODEX_CLASS_THING].classRef); }
int script_RegisterWorldNatives() { return Register(11, codexWorld_class.classRef); }
int script_RegisterSectorNatives() { return Register(12, codexSector_class.classRef); }
int script_RegisterCameraNatives() { return Register(13, codexCamera_class.classRef); }
int script_RegisterQuestNatives() { return Register(14, codexQuest_class.classRef); }
int script_RegisterSoundNatives() { return Register(15, codexSound_class.classRef); }
int script_RegisterCollisionNatives() { return Register(16, codexCollision_class.classRef); }
int script_RegisterCodexNatives() { return Register(17, codexCodex_class.classRef); }

int script_RegisterAllNatives()
{
    if (!codexMain_bStartup) return 1;
    script_RegisterConsoleNatives();
    script_RegisterSystemNatives();
    script_RegisterSequenceNatives();
    script_RegisterThingNatives();
    script_RegisterActorNatives();
    script_RegisterPlayerNatives();
    script_RegisterItemNatives();
    script_RegisterPropNatives();
    script_RegisterProjectileNatives();
    script_RegisterRegionNatives();
    script_RegisterEmitterNatives();
    script_RegisterWorldNatives();
    script_RegisterSectorNatives();
    script_RegisterCameraNatives();
    script_RegisterQuestNatives();
    script_RegisterSoundNatives();
    script_RegisterCollisionNatives();
    script_RegisterCodexNatives();
    return 1;
}

void script_Shutdown()
{
    for (ScriptTable& t : aTables) t.registered = t.accepted = 0;
    script_pSaveStream = nullptr;
    script_pRestoreStream = nullptr;
}

const ScriptTable* script_GetTable(uint32_t index)
{
    return index < SCRIPT_NUM_TABLES ? &aTables[index] : nullptr;
}

GameThing* script_ThingOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    return gameThing_FindByGUID(static_cast<uint32_t>(GuidOf(env, o, codexThing_aClasses[CODEX_CLASS_THING].guid)));
}

GameThing* script_ActorOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ACTOR || k == THING_TYPE_PLAYER; });
}
GameThing* script_PlayerOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PLAYER; });
}
GameThing* script_ItemOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ITEM || k == THING_TYPE_WEAPON || k == THING_TYPE_ARMOR; });
}
GameThing* script_WeaponOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_WEAPON; });
}
GameThing* script_ArmorOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ARMOR; });
}
GameThing* script_ProjectileOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PROJECTILE; });
}
GameThing* script_PropOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PROP; });
}
GameThing* script_RegionOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_REGION; });
}

GameWorld* script_WorldOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    const int32_t guid = GuidOf(env, o, codexWorld_class.guid);
    uint32_t index = static_cast<uint32_t>(guid);
    if (guid == SCRIPT_CURRENT_WORLD) index = gameChronicle.curLocation;
    // Compared unsigned, so a negative index finds nothing.
    if (index >= gameChronicle.numLocations || index >= GAMECHRONICLE_MAXLOCATIONS) return nullptr;
    return gameChronicle.aLocations[index].pWorld;
}

GameWorld* script_FindWorld(GameThing* pThing, uint32_t scriptGuid)
{
    auto worldOf = [](GameThing* t) -> GameWorld* {
        if (!t) return nullptr;
        if (t->GetWorld()) return t->GetWorld();
        if (t->IsItem()) {
            auto* item = static_cast<GameItem*>(t);
            GameThing* owner = item->pOwner ? static_cast<GameThing*>(item->pOwner) : static_cast<GameThing*>(item->pHolder);
            return owner ? owner->GetWorld() : nullptr;
        }
        return nullptr;
    };
    if (GameWorld* w = worldOf(pThing)) return w;
    CodexScript* s = codexMain_FindScript(scriptGuid);
    return s ? worldOf(s->pThing) : nullptr;
}

void script_CopyString(JNIEnv* env, jstring s, char* out, size_t size)
{
    codexMain_CopyString(env, s, out, size);
}

int script_GetVector(JNIEnv* env, jfloatArray a, float out[3])
{
    if (!a || env->GetArrayLength(a) < 3) return 0;
    env->GetFloatArrayRegion(a, 0, 3, out);
    return 1;
}

jfloatArray script_NewVector(JNIEnv* env, const float v[3])
{
    jfloatArray a = env->NewFloatArray(3);
    if (!a) {
        env->ExceptionClear();
        return nullptr;
    }
    env->SetFloatArrayRegion(a, 0, 3, v);
    return a;
}
