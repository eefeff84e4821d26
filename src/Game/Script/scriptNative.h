#pragma once
// What the native tables share: the conversions of their arguments and
// answers, the flag-word edits, and the tables that live beside the natives
// of their own families.

#include <jni.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

struct RenderModelInstance;

#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/Script/script.h"
#include "math/mathMatrix.h"

namespace scriptNative {

constexpr const char* BAD_THING = "***ERR:Bad Thing***";

inline int32_t GuidOf(JNIEnv* env, jobject o, jfieldID field)
{
    if (!o || !field) return 0;
    return env->GetIntField(o, field);
}

inline jint GuidOrZero(const GameThing* t) { return t ? static_cast<jint>(t->GetGUID()) : 0; }

// A flag word's set or clear; the old word as the script sees it.
inline jint SetBits(uint32_t& word, jint bits)
{
    const uint32_t old = word;
    word |= static_cast<uint32_t>(bits);
    return static_cast<jint>(old);
}
inline jint ClearBits(uint32_t& word, jint bits)
{
    const uint32_t old = word;
    word &= ~static_cast<uint32_t>(bits);
    return static_cast<jint>(old);
}

// On the host a change to replicated state is sent with the thing's status at
// the end of the frame.
inline void Mark(GameThing* t)
{
    if (netGame.IsServer()) t->flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

// The float[] natives answer {0, 0, 0} on failure, null only when no array can be made.
inline jfloatArray Zero(JNIEnv* env)
{
    const float v[3] = {0.0f, 0.0f, 0.0f};
    return script_NewVector(env, v);
}
inline jfloatArray Vec(JNIEnv* env, const Vector3& v)
{
    const float a[3] = {v.x, v.y, v.z};
    return script_NewVector(env, a);
}
inline jfloatArray Ang(JNIEnv* env, const Angles3& v)
{
    const float a[3] = {v.pitch, v.roll, v.yaw};
    return script_NewVector(env, a);
}
inline bool GetVec(JNIEnv* env, jfloatArray a, Vector3* out)
{
    float v[3];
    if (!script_GetVector(env, a, v)) return false;
    *out = {v[0], v[1], v[2]};
    return true;
}

}  // namespace scriptNative

// The entry every native passes first. Scripts are a mod's code, so what
// they pass is outside input: a native called from a thread of the script's
// own (the game's lists are the main thread's), or while the host is stopped,
// refuses with its failure value and a line naming it; one given a float that
// is no number or infinite, alone or in a float[], refuses the same way, so
// no such number reaches a position, a health or a speed.
namespace scriptNative {

// 0 when the native whose guarded entry is pEntry may not run here (told).
int EntryAllowed(const void* pEntry);
// Tells (once a run for each native) that pEntry refused a non-finite number.
void TellNonFinite(const void* pEntry);

template <class T>
inline bool Finite(JNIEnv*, const T&)
{
    return true;
}
inline bool Finite(JNIEnv*, jfloat f) { return std::isfinite(f); }
inline bool Finite(JNIEnv*, jdouble d) { return std::isfinite(d); }
inline bool Finite(JNIEnv* env, jfloatArray a)
{
    // Only the three elements the natives read count; a short or null array
    // is the native's own failure to find.
    if (!a) return true;
    const jsize n = env->GetArrayLength(a);
    float v[3] = {};
    env->GetFloatArrayRegion(a, 0, n < 3 ? n : 3, v);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    for (jsize i = 0; i < n && i < 3; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// What a refused native answers: its failure value where its row gives one
// (such as -1 where 0 is an answer), else false, 0, null or nothing, and
// -1.0 for a float, the failure value of most natives that answer one.
// A failure value travels as the type of a function object that gives it:
// not every compiler takes a float as a template argument.
struct NoFailure {};
template <class R, class Fail>
inline R Refused()
{
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (!std::is_same_v<Fail, NoFailure>) {
        return static_cast<R>(Fail{}());
    } else if constexpr (std::is_same_v<R, jfloat>) {
        return -1.0f;
    } else {
        return R();
    }
}

template <auto Fn, class Fail = NoFailure>
struct Entry;
template <class R, class... A, R (*Fn)(JNIEnv*, A...), class Fail>
struct Entry<Fn, Fail> {
    static R JNICALL Call(JNIEnv* env, A... a)
    {
        const void* self = reinterpret_cast<const void*>(&Call);
        if (!EntryAllowed(self)) return Refused<R, Fail>();
        if (!(Finite(env, a) && ...)) {
            TellNonFinite(self);
            return Refused<R, Fail>();
        }
        return Fn(env, a...);
    }
};

}  // namespace scriptNative

// One row of a table: the Java name, its JNI signature and the function,
// reached through the shared entry.
#define SCRIPT_NATIVE(name, signature, fn) \
    { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(&scriptNative::Entry<&fn>::Call) }
// A row whose native fails with a value of its own, which a refusal answers too.
#define SCRIPT_NATIVE_FAILS(name, signature, fn, failure) \
    { const_cast<char*>(name), const_cast<char*>(signature), \
      reinterpret_cast<void*>(&scriptNative::Entry<&fn, decltype([] { return failure; })>::Call) }

// The tables built beside their natives (their sizes are the counts the
// registrars record). Their rows are made by the build from the natives'
// declarations, java/interface/<Class>.natives, as the Java classes are.
extern const JNINativeMethod script_aSequenceNatives[43];
extern const JNINativeMethod script_aActorNatives[110];
extern const JNINativeMethod script_aPlayerNatives[21];
extern const JNINativeMethod script_aEmitterNatives[8];
extern const JNINativeMethod script_aWorldNatives[11];
extern const JNINativeMethod script_aSectorNatives[11];
extern const JNINativeMethod script_aCollisionNatives[7];
extern const JNINativeMethod script_aCameraNatives[11];
extern const JNINativeMethod script_aSoundNatives[15];
extern const JNINativeMethod script_aQuestNatives[15];
extern const JNINativeMethod script_aCodexNatives[56];

// The natives of the thing table that reach a thing's emitter.
jboolean JNICALL script_EnableEmitter(JNIEnv* env, jobject o);
jboolean JNICALL script_DisableEmitter(JNIEnv* env, jobject o);

// The natives of the base class that start conversations and documents.
jboolean JNICALL script_ExecuteConversation(JNIEnv* env, jclass, jint script, jstring conversation, jstring file,
                                            jint flags, jint player, jint owner);
jboolean JNICALL script_BeginConversation(JNIEnv*, jclass, jint script, jint, jint);
jboolean JNICALL script_EndConversation(JNIEnv*, jclass, jint script, jint, jint);
jboolean JNICALL script_ExecuteText(JNIEnv* env, jclass, jint script, jint player, jint extra, jstring document);

// A thing's foley mode 0-150 played at it (its channel handle, or 0), its
// motion 1-257 played (its length in ms, or -1), and its base motion or
// overlay action stopped.
jint script_PlayFoleyMode(GameThing* t, jint mode);
// Swaps the model of *ppModel for the named one of the same bone count (the
// instance is replaced); 1 when it shows that model afterwards.
int script_SwapModel(RenderModelInstance** ppModel, const char* pName);
jint script_PlayMotion(GameThing* t, jint id, jboolean flags, jfloat speed);
void script_StopMotion(GameThing* t, bool bOverlay);

// The collision query slots, emptied at shutdown.
void script_FreeQueries();
