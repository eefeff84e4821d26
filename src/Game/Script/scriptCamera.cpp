// The natives of the world camera (cutscene shots, paths and screen effects)
// and of the mixer (sounds, music, ambience and spoken lines).

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Script/scriptNative.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiSubtitle.h"
#include "Render/renderWorld.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"

using namespace scriptNative;

namespace {

constexpr size_t NAME_SIZE = 32;

GameThing* ThingOfGuid(jint guid) { return gameThing_FindByGUID(static_cast<uint32_t>(guid)); }

// Seconds from a script as whole milliseconds; a negative time is none.
uint32_t Milliseconds(jfloat seconds)
{
    const float ms = seconds * 1000.0f;
    if (!(ms > 0.0f)) return 0;
    return ms >= 2147483647.0f ? 0x7FFFFFFFu : static_cast<uint32_t>(ms);
}

// ---- camera natives ----

void JNICALL Camera_SetupCutscene(JNIEnv*, jclass, jint player, jint a, jint b)
{
    SimCamera* c = simCamera_pWorldCamera;
    GameThing* pA = ThingOfGuid(a);
    if (!c || !pA) return;
    c->SetupCutscene(pA, b ? ThingOfGuid(b) : nullptr, static_cast<uint32_t>(player));
}
void JNICALL Camera_SetShot(JNIEnv*, jclass, jint player, jint type, jint height, jint distance, jint mirror,
                            jfloat seconds)
{
    SimCamera* c = simCamera_pWorldCamera;
    if (!c || type < 0 || type >= static_cast<jint>(SIMCAMERA_NUM_SHOTS) || height < 0 ||
        height >= static_cast<jint>(SIMCAMERA_NUM_SHOT_VARIANTS) || distance < 0 ||
        distance >= static_cast<jint>(SIMCAMERA_NUM_SHOT_DISTANCES))
        return;
    c->SetShot(static_cast<uint32_t>(type), static_cast<uint32_t>(height), static_cast<uint32_t>(distance),
               mirror ? 1u : 0u, Milliseconds(seconds), static_cast<uint32_t>(player));
}
void JNICALL Camera_Release(JNIEnv*, jclass, jint player)
{
    if (SimCamera* c = simCamera_pWorldCamera) c->EndCutscene(static_cast<uint32_t>(player));
}
jboolean JNICALL Camera_PlayPath(JNIEnv* env, jclass, jint player, jint script, jstring name, jfloat speed)
{
    SimCamera* c = simCamera_pWorldCamera;
    if (!c) return JNI_FALSE;
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // The name becomes a file of the paths folder: a plain name only. The
    // script told at the end must be a live one.
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    if (!s || !stdPath_IsPlainName(n, NAME_SIZE - 1)) return JNI_FALSE;
    if (!simCamera_IsPathSpeed(speed)) {
        stdDebug_Printf(nullptr, 0, "script %s: path \"%s\" not played: its speed %g is no speed a path plays at\n",
                        s->pClass ? s->pClass->name : "?", n, static_cast<double>(speed));
        return JNI_FALSE;
    }
    // A remote player's path plays on that player's machine.
    const int remote = netGame.FindClientSlotByGuid(static_cast<uint32_t>(player));
    if (remote >= 0) {
        // The player's camera here remembers whose path it is, to tell
        // that script when the player's machine reports the end.
        if (SimCamera* pc = netGame.aPlayers[remote].pCamera) pc->pathScriptGUID = s->guid;
        netGame.SendCameraPath(n, speed, s->guid, static_cast<uint32_t>(remote));
        return JNI_TRUE;
    }
    return c->PlayPath(static_cast<uint32_t>(player), n, speed, s->guid, 0, 80.0f) ? JNI_TRUE : JNI_FALSE;
}
jint JNICALL Camera_AddFade(JNIEnv*, jclass, jint, jfloat from, jfloat to, jfloat seconds, jboolean bReturn)
{
    SimCamera* c = simCamera_pWorldCamera;
    return c ? static_cast<jint>(c->AddFade(from, to, Milliseconds(seconds), bReturn ? 1 : 0)) : 0;
}
jint JNICALL Camera_AddFlash(JNIEnv*, jclass, jint thing, jfloat from, jfloat to, jfloat seconds, jint color,
                             jboolean bReturn)
{
    SimCamera* c = simCamera_pWorldCamera;
    if (!c) return 0;
    // A flash at a thing in another world is not seen here.
    GameThing* t = ThingOfGuid(thing);
    const GameSector* seen = c->pInSector;
    if (t && t->GetWorld() && seen && seen->pWorld != t->GetWorld()) return 0;
    return static_cast<jint>(c->AddFlash(from, to, Milliseconds(seconds), static_cast<uint32_t>(color), bReturn ? 1 : 0));
}
jint JNICALL Camera_AddFilter(JNIEnv*, jclass, jint, jfloat seconds, jint color)
{
    SimCamera* c = simCamera_pWorldCamera;
    return c ? static_cast<jint>(c->AddFilter(Milliseconds(seconds), static_cast<uint32_t>(color))) : 0;
}
void JNICALL Camera_ClearAllEffects(JNIEnv*, jclass, jint)
{
    if (SimCamera* c = simCamera_pWorldCamera) c->ClearAllEffects();
}
void JNICALL Camera_SetupOneShot(JNIEnv*, jclass, jint thing)
{
    SimCamera* c = simCamera_pWorldCamera;
    GameThing* t = ThingOfGuid(thing);
    if (c && t) c->SetupCutscene(t, nullptr, 0);
}
// Kept for old scripts: they do nothing. Each has a function of its own, so
// the shared entry names the one a script called when it refuses it.
void JNICALL Camera_ShotType(JNIEnv*, jclass, jint) {}
void JNICALL Camera_ShotAngle(JNIEnv*, jclass, jint) {}

// ---- sound natives ----

float Percent(jint v) { return static_cast<float>(v < 0 ? 0 : (v > 100 ? 100 : v)) / 100.0f; }

// A script's volume for the music and the ambience: the integer taken as
// unsigned, at most 100.
int32_t ScriptVolume(jint v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(u > 100 ? 100 : u);
}

// The sound of a name, loaded (a stream when asked); null for no name or an
// unknown sound. The name read goes to pOutName when given.
GameSound* LoadSound(JNIEnv* env, jstring name, uint32_t flags, char (*pOutName)[NAME_SIZE] = nullptr)
{
    char own[NAME_SIZE];
    char* n = pOutName ? *pOutName : own;
    script_CopyString(env, name, n, NAME_SIZE);
    if (!n[0]) return nullptr;
    return gameSound_Get(n, 0, (flags & 0x400) ? 1 : 0);
}

// The world the local player looks at: the focus thing's.
GameWorld* FocusWorld()
{
    GameThing* f = GetCurrentFocus();
    return f ? f->GetWorld() : nullptr;
}

// A sound that did not start gives back its reference.
jint Started(GameSound* s, int bStarted, uint32_t handle)
{
    if (bStarted) return static_cast<jint>(handle);
    gameSound_Release(s, 0);
    return 0;
}

jint JNICALL Sound_CreateLocal(JNIEnv* env, jobject, jint script, jstring name, jint volume, jint pan, jint flags,
                               jint)
{
    if (!gameMixer_pMixer || !script_FindWorld(nullptr, static_cast<uint32_t>(script))) return 0;
    const uint32_t f = static_cast<uint32_t>(flags) | MIXERCHANNEL_FLAG_FREESOUND;
    GameSound* s = LoadSound(env, name, f);
    if (!s) return 0;
    const jint p = pan < -100 ? -100 : (pan > 100 ? 100 : pan);
    uint32_t h = 0;
    const int ok = gameMixer_pMixer->PlayLocal(s, Percent(volume), static_cast<float>(p + 100) * 0.005f, f, &h, -1);
    return Started(s, ok, h);
}
jint JNICALL Sound_CreateAtPos(JNIEnv* env, jobject, jint script, jstring name, jfloat nearDist, jfloat farDist,
                               jint volume, jint, jint flags, jfloatArray pos)
{
    GameWorld* w = gameMixer_pMixer ? script_FindWorld(nullptr, static_cast<uint32_t>(script)) : nullptr;
    if (!w) return 0;
    Vector3 p;
    if (!GetVec(env, pos, &p)) return 0;
    const uint32_t f = static_cast<uint32_t>(flags) | MIXERCHANNEL_FLAG_FREESOUND;
    GameSound* s = LoadSound(env, name, f);
    if (!s) return 0;
    uint32_t h = 0;
    const int ok = w == FocusWorld() && gameMixer_pMixer->PlayAtPos(s, p, farDist, nearDist, Percent(volume), f, &h, -1);
    return Started(s, ok, h);
}
jint JNICALL Sound_CreateAtThing(JNIEnv* env, jobject, jint script, jstring name, jfloat nearDist, jfloat farDist,
                                 jint volume, jint, jint flags, jint thing)
{
    GameThing* t = ThingOfGuid(thing);
    if (!gameMixer_pMixer || !t || !t->GetWorld() || !script_FindWorld(nullptr, static_cast<uint32_t>(script)))
        return 0;
    const uint32_t f = static_cast<uint32_t>(flags) | MIXERCHANNEL_FLAG_FREESOUND;
    char n[NAME_SIZE] = {};
    GameSound* s = LoadSound(env, name, f, &n);
    if (!s) return 0;
    if (netGame.IsServer())
        netGame.SendThingSound(t, f, farDist, nearDist, Percent(volume), -1, n);
    uint32_t h = 0;
    const int ok = t->GetWorld() == FocusWorld() &&
                   gameMixer_pMixer->PlayAtThing(s, t, farDist, nearDist, Percent(volume), f, &h, -1);
    return Started(s, ok, h);
}
void JNICALL Sound_Stop(JNIEnv* env, jobject o)
{
    const int32_t h = o ? GuidOf(env, o, codexSound_class.guid) : 0;
    if (h && gameMixer_pMixer) gameMixer_pMixer->Stop(static_cast<uint32_t>(h));
}
// A stream started as the music or the ambience at a script's volume.
jboolean StartStream(JNIEnv* env, jstring name, jint volume, int (*start)(GameSound*), void (*setVolume)(int32_t))
{
    GameSound* s = LoadSound(env, name, 0x400);
    if (!s) return JNI_FALSE;
    // The stream holds the sound while it plays; the load's own hold goes.
    start(s);
    gameSound_Release(s, 0);
    setVolume(ScriptVolume(volume));
    return JNI_TRUE;
}
jboolean JNICALL Sound_StartMusic(JNIEnv* env, jobject, jstring name, jint volume)
{
    return StartStream(env, name, volume, gameMixer_StartMusic, gameMixer_SetMusicVolume);
}
void JNICALL Sound_StopMusic(JNIEnv*, jobject) { gameMixer_StopMusic(); }
jstring JNICALL Sound_GetMusicName(JNIEnv* env, jobject)
{
    GameSound* s = gameMixer_GetMusic();
    return codexMain_NewString(env, s ? s->name : "");
}
void JNICALL Sound_SetMusicVolume(JNIEnv*, jobject, jint v) { gameMixer_SetMusicVolume(ScriptVolume(v)); }
jint JNICALL Sound_GetMusicVolume(JNIEnv*, jobject) { return gameMixer_GetMusicVolume(); }
jboolean JNICALL Sound_StartAmbient(JNIEnv* env, jobject, jstring name, jint volume)
{
    return StartStream(env, name, volume, gameMixer_StartAmbient, gameMixer_SetAmbientVolume);
}
void JNICALL Sound_StopAmbient(JNIEnv*, jobject) { gameMixer_StopAmbient(); }
jstring JNICALL Sound_GetAmbientName(JNIEnv* env, jobject)
{
    GameSound* s = gameMixer_GetAmbient();
    return codexMain_NewString(env, s ? s->name : "");
}
void JNICALL Sound_SetAmbientVolume(JNIEnv*, jobject, jint v) { gameMixer_SetAmbientVolume(ScriptVolume(v)); }
jint JNICALL Sound_GetAmbientVolume(JNIEnv*, jobject) { return gameMixer_GetAmbientVolume(); }

// A spoken line's text in the game interface's subtitle box, high on the
// screen, for the line's time and a little more to read it by. A box a
// conversation holds open takes the line among its own and stays as it is.
constexpr int32_t SUBTITLE_EXTRA_MS = 1250;
void ShowSubtitle(const char* text, uint32_t ms)
{
    if (cuiSubtitle_IsOpen() && !cuiSubtitle_bTimed) {
        cuiSubtitle_AddLine(text);
        printf("%s\n", text);
        fflush(stdout);
        return;
    }
    cuiSubtitle_Open(1);
    cuiSubtitle_AddLine(text);
    cuiSubtitle_SetDuration(static_cast<int32_t>(std::min<uint32_t>(ms, 0x7FFFFFFF - SUBTITLE_EXTRA_MS)) +
                            SUBTITLE_EXTRA_MS);
    printf("%s\n", text);
    fflush(stdout);
}

jfloat JNICALL Sound_PlayVoice(JNIEnv* env, jobject, jint speaker, jstring name, jint volume)
{
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    GameThing* t = n[0] ? ThingOfGuid(speaker) : nullptr;
    if (!t) return 0.0f;
    const GameVoiceLine* line = gameVoice_Find(n);
    GameSound* s = line->sound[0] ? gameSound_Get(line->sound, 0, 1) : nullptr;
    if (!s || (gameOptions.flags[0] & GAMEOPTIONS_FORCESUBTITLES))
        ShowSubtitle(line->text.c_str(), s ? s->duration : gameVoice_EstimateDuration(line->text.c_str()));
    if (!s) return 0.0f;
    if (!gameMixer_pMixer) {
        gameSound_Release(s, 0);
        return 0.0f;
    }
    const int64_t magnitude = std::abs(static_cast<int64_t>(volume));
    const float v = static_cast<float>(magnitude > 100 ? 100 : magnitude) / 100.0f;
    uint32_t h = 0;
    if (!Started(s, gameMixer_pMixer->PlayLocal(s, v, 0.5f, 0, &h, -1), h)) return 0.0f;
    if (t->IsActor()) static_cast<GameActor*>(t)->StartLipsync(h, s);
    return static_cast<float>(s->duration / 1000);
}

}  // namespace

const JNINativeMethod script_aCameraNatives[11] = {
#include "scriptNatives/script_aCameraNatives.inc"
};
const JNINativeMethod script_aSoundNatives[15] = {
#include "scriptNatives/script_aSoundNatives.inc"
};
