// The shared entry of the natives, against the declarations the rows are
// made from: a native the entry refuses answers the failure value its
// declaration gives (what its documentation tells the modder), not a value
// of its type that is a real answer (0 for a level where -2 says "none").
// Refused here because the script host is not started, which is the same
// refusal as a call from a thread of the script's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Codex/codexMain.h"
#include "Game/Script/script.h"
#include "Game/Script/scriptNative.h"

namespace {

// A declaration as the rows have it: the failure literal as written, or none.
struct Declared {
    const char* name;
    const char* signature;
    const char* failure;
};

#undef SCRIPT_NATIVE
#undef SCRIPT_NATIVE_FAILS
#define SCRIPT_NATIVE(name, signature, fn) Declared{name, signature, nullptr}
#define SCRIPT_NATIVE_FAILS(name, signature, fn, failure) Declared{name, signature, #failure}
const Declared aConsole[] = {
#include "scriptNatives/g_aConsoleNatives.inc"
};
const Declared aSystem[] = {
#include "scriptNatives/g_aSystemNatives.inc"
};
const Declared aSequence[] = {
#include "scriptNatives/script_aSequenceNatives.inc"
};
const Declared aThing[] = {
#include "scriptNatives/g_aThingNatives.inc"
};
const Declared aActor[] = {
#include "scriptNatives/script_aActorNatives.inc"
};
const Declared aPlayer[] = {
#include "scriptNatives/script_aPlayerNatives.inc"
};
const Declared aItem[] = {
#include "scriptNatives/g_aItemNatives.inc"
};
const Declared aProp[] = {
#include "scriptNatives/g_aPropNatives.inc"
};
const Declared aProjectile[] = {
#include "scriptNatives/g_aProjectileNatives.inc"
};
const Declared aRegion[] = {
#include "scriptNatives/g_aRegionNatives.inc"
};
const Declared aEmitter[] = {
#include "scriptNatives/script_aEmitterNatives.inc"
};
const Declared aWorld[] = {
#include "scriptNatives/script_aWorldNatives.inc"
};
const Declared aSector[] = {
#include "scriptNatives/script_aSectorNatives.inc"
};
const Declared aCamera[] = {
#include "scriptNatives/script_aCameraNatives.inc"
};
const Declared aQuest[] = {
#include "scriptNatives/script_aQuestNatives.inc"
};
const Declared aSound[] = {
#include "scriptNatives/script_aSoundNatives.inc"
};
const Declared aCollision[] = {
#include "scriptNatives/script_aCollisionNatives.inc"
};
const Declared aCodex[] = {
#include "scriptNatives/script_aCodexNatives.inc"
};
#undef SCRIPT_NATIVE
#undef SCRIPT_NATIVE_FAILS

struct DeclaredTable {
    const Declared* pRows;
    int count;
};
#define ROWS(a) {a, static_cast<int>(sizeof(a) / sizeof((a)[0]))}
// In the registrars' order.
const DeclaredTable aDeclared[SCRIPT_NUM_TABLES] = {
    ROWS(aConsole), ROWS(aSystem), ROWS(aSequence), ROWS(aThing),  ROWS(aActor),  ROWS(aPlayer),
    ROWS(aItem),    ROWS(aProp),   ROWS(aProjectile), ROWS(aRegion), ROWS(aEmitter), ROWS(aWorld),
    ROWS(aSector),  ROWS(aCamera), ROWS(aQuest),    ROWS(aSound),  ROWS(aCollision), ROWS(aCodex),
};
#undef ROWS

// The value the declaration promises, as a number (false 0, true 1).
double Promised(const Declared& d, char type)
{
    if (!d.failure) return type == 'F' ? -1.0 : 0.0;
    if (std::strcmp(d.failure, "true") == 0) return 1.0;
    if (std::strcmp(d.failure, "false") == 0) return 0.0;
    return std::strtod(d.failure, nullptr);
}

// Calls a refused native with arguments of its signature (none of them is
// read: the entry refuses first). Only the shapes below are called; they are
// most of the natives.
template <class R, class... A>
R Call(void* fn, A... a)
{
    return reinterpret_cast<R (*)(JNIEnv*, jobject, A...)>(fn)(nullptr, nullptr, a...);
}
template <class R>
bool CallShape(void* fn, const std::string& args, R* out)
{
    if (args == "()") *out = Call<R>(fn);
    else if (args == "(I)") *out = Call<R>(fn, jint(1));
    else if (args == "(II)") *out = Call<R>(fn, jint(1), jint(2));
    else if (args == "(Ljava/lang/String;)") *out = Call<R>(fn, jstring(nullptr));
    else if (args == "(F)") *out = Call<R>(fn, jfloat(1.0f));
    else if (args == "(IF)") *out = Call<R>(fn, jint(1), jfloat(1.0f));
    else if (args == "(IZF)") *out = Call<R>(fn, jint(1), jboolean(1), jfloat(1.0f));
    else return false;
    return true;
}

}  // namespace

TEST(ScriptEntry, ARefusedNativeAnswersTheFailureValueItsDeclarationGives)
{
    ASSERT_FALSE(codexMain_bStartup);
    testing::internal::CaptureStderr();
    int called = 0;
    for (uint32_t i = 0; i < SCRIPT_NUM_TABLES; ++i) {
        const ScriptTable* t = script_GetTable(i);
        const DeclaredTable& d = aDeclared[i];
        ASSERT_EQ(t->numRows, d.count) << t->className;
        for (int r = 0; r < t->numRows; ++r) {
            const JNINativeMethod& row = t->pRows[r];
            const Declared& decl = d.pRows[r];
            ASSERT_STREQ(row.name, decl.name) << t->className;
            ASSERT_STREQ(row.signature, decl.signature) << t->className << "." << row.name;
            const std::string sig = row.signature;
            const std::string args = sig.substr(0, sig.find(')') + 1);
            const std::string ret = sig.substr(sig.find(')') + 1);
            const std::string what = std::string(t->className) + "." + row.name + sig;
            bool bCalled = false;
            if (ret == "I") {
                jint v = 12345;
                bCalled = CallShape(row.fnPtr, args, &v);
                if (bCalled) {
                    EXPECT_EQ(v, static_cast<jint>(Promised(decl, 'I'))) << what;
                }
            } else if (ret == "Z") {
                jboolean v = 2;
                bCalled = CallShape(row.fnPtr, args, &v);
                if (bCalled) {
                    EXPECT_EQ(v, static_cast<jboolean>(Promised(decl, 'Z'))) << what;
                }
            } else if (ret == "F") {
                jfloat v = 12345.0f;
                bCalled = CallShape(row.fnPtr, args, &v);
                if (bCalled) {
                    EXPECT_EQ(v, static_cast<jfloat>(Promised(decl, 'F'))) << what;
                }
            } else if (ret[0] == 'L' || ret[0] == '[') {
                jobject v = reinterpret_cast<jobject>(&called);
                bCalled = CallShape(row.fnPtr, args, &v);
                if (bCalled) {
                    EXPECT_EQ(v, nullptr) << what;
                }
            }
            called += bCalled ? 1 : 0;
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Most natives have one of the shapes called.
    EXPECT_GT(called, 300);
    // Natives whose own failure is not their type's zero, each refused with it.
    for (const char* named : {"CodexActor.GetActorEffectLevel", "CodexActor.AILockMode", "CodexSequence.RestoreInt",
                              "CodexQuest.SetItemFlags", "CodexThing.PlayMotionSetMode"})
        EXPECT_NE(err.find(std::string("script native ") + named + " called with the script host stopped"),
                  std::string::npos)
            << err;
}
