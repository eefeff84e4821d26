// What a hostile mod's scripts try on a real machine under -Xcheck:jni:
// classes that are no script class, natives from threads of their own,
// numbers that are no numbers, escapes from the game, scripts that never
// return or nest events till their stack runs out. None of it may
// crash or hang the game, and the machine reports no JNI misuse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Script/scriptNativesFixture.h"
#include "platform/platJava.h"
#include "support/testTempDir.h"

namespace {

class HostileMod : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        gameChronicle.Clear();
        warnings = platJava_NumWarnings();
    }
    void TearDown() override
    {
        if (world) DestroyWorld(world);
        world = nullptr;
        gameChronicle.Clear();
        ScriptNatives::TearDown();
        EXPECT_EQ(platJava_NumWarnings(), warnings) << "the machine reported a JNI misuse";
        const std::string crash = "hs_err_pid" + std::to_string(getpid()) + ".log";
        EXPECT_NE(access(crash.c_str(), F_OK), 0) << "the machine wrote " << crash;
    }
    void Load()
    {
        world = Room();
        ASSERT_NE(world, nullptr);
        gameChronicle.numLocations = 1;
        gameChronicle.aLocations[0].pWorld = world;
        gameChronicle.curLocation = 0;
    }
    GameActor* ActorAt(float x)
    {
        auto* a = New<GameActor>(THING_TYPE_ACTOR);
        a->collide = 1;
        a->radius = 5.0f;
        EXPECT_EQ(a->PlaceInWorld(world, world->FindSectorOfPoint({x, 50.0f, 10.0f}), At(x, 50.0f, 10.0f)), 1);
        return a;
    }
    std::string H(const char* method, uint32_t guid, const char* text = nullptr)
    {
        return Run("TestHostileMod", method, guid, text);
    }

    // A static field of a test class.
    std::string StaticText(const char* cls, const char* field)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass(cls);
        jfieldID f = c ? env->GetStaticFieldID(c, field, "Ljava/lang/String;") : nullptr;
        auto s = f ? static_cast<jstring>(env->GetStaticObjectField(c, f)) : nullptr;
        char out[256];
        codexMain_CopyString(env, s, out, sizeof out);
        if (s) env->DeleteLocalRef(s);
        if (c) env->DeleteLocalRef(c);
        return out;
    }
    int StaticInt(const char* cls, const char* field)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass(cls);
        jfieldID f = c ? env->GetStaticFieldID(c, field, "I") : nullptr;
        const int v = f ? env->GetStaticIntField(c, f) : -1;
        if (c) env->DeleteLocalRef(c);
        return v;
    }

    GameWorld* world = nullptr;
    unsigned warnings = 0;
};

TEST_F(HostileMod, AClassThatDoesNotExtendCodexIsRefusedAndNamed)
{
    // Its object would have had the script's GUID written through Codex's
    // field into memory of another layout.
    testing::internal::CaptureStderr();
    EXPECT_EQ(codexMain_CreateScript("TestNotCodex"), nullptr);
    EXPECT_EQ(codexMain_LoadClass("TestNotCodex"), nullptr);
    const CodexNamer namer{"mod.kot", 0, "template \"crate\""};
    codexMain_Shutdown();
    ASSERT_EQ(codexMain_Startup(), 1);
    ASSERT_EQ(script_RegisterAllNatives(), 1);
    EXPECT_EQ(codexMain_CreateScript("TestNotCodex", &namer), nullptr);
    // Codex.Spawn with the class makes nothing either.
    EXPECT_EQ(H("spawn", 0, "TestNotCodex"), "0");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TestNotCodex(0): the class does not extend Codex"), std::string::npos) << err;
    EXPECT_NE(err.find("mod.kot(0): template \"crate\" names the class \"TestNotCodex\", which does not extend Codex"),
              std::string::npos)
        << err;
    EXPECT_EQ(codexMain_numScripts, 0u);
    EXPECT_EQ(codexMain_numClasses, 0u);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
}

TEST_F(HostileMod, NativesCalledFromAThreadOfTheScriptsOwnAreRefusedAndNamed)
{
    CodexScript* s = codexMain_CreateScript("TestHostileMod");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    Load();
    GameActor* a = ActorAt(50.0f);
    a->health = 20.0f;
    testing::internal::CaptureStderr();
    // Each answers its own failure value: -1 where 0 would be an answer.
    EXPECT_EQ(H("fromThread", s->guid), "false|0|false|-1.0|false|null|-1|-1|-2.0");
    EXPECT_EQ(s->numTimers, 0);
    EXPECT_EQ(codexMain_pTimers, nullptr);
    EXPECT_EQ(a->health, 20.0f);
    // A thread left running while the game goes on with its frames and its
    // own timers: nothing of it reaches the game's lists.
    H("startLoose", s->guid);
    const float none[4] = {};
    for (int i = 0; i < 2000; ++i) {
        codexMain_AddTimer(s, 1, stdClock.gameTime, none);
        codexMain_UpdateTimers();
        ++stdClock.gameTime;
    }
    EXPECT_EQ(H("stopLoose", 0), "true|0");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script native Codex.SetTimer called from a thread of the script's own: refused"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("script native CodexActor.SetActorHealth called from a thread"), std::string::npos) << err;
    // Each native is told once, however often it is called.
    const size_t first = err.find("Codex.SetTimer called");
    EXPECT_EQ(err.find("Codex.SetTimer called", first + 1), std::string::npos) << err;
    EXPECT_EQ(codexMain_numScripts, 1u);
    a->Delete();
}

// A native called with arguments of its signature, on the calling thread.
template <class R, class... A>
R CallNative(void* fn, JNIEnv* env, A... a)
{
    return reinterpret_cast<R (*)(JNIEnv*, jobject, A...)>(fn)(env, nullptr, a...);
}
template <class R>
bool CallShape(void* fn, JNIEnv* env, const std::string& args, R* out)
{
    if (args == "()") *out = CallNative<R>(fn, env);
    else if (args == "(I)") *out = CallNative<R>(fn, env, jint(1));
    else if (args == "(II)") *out = CallNative<R>(fn, env, jint(1), jint(2));
    else if (args == "(Ljava/lang/String;)") *out = CallNative<R>(fn, env, jstring(nullptr));
    else if (args == "(F)") *out = CallNative<R>(fn, env, jfloat(1.0f));
    else if (args == "(IF)") *out = CallNative<R>(fn, env, jint(1), jfloat(1.0f));
    else if (args == "(IZF)") *out = CallNative<R>(fn, env, jint(1), jboolean(1), jfloat(1.0f));
    else return false;
    return true;
}
// Its answer on this thread and from a thread of its own, as text.
template <class R>
bool Answers(void* fn, const std::string& args, std::string* pOwn, std::string* pRefused)
{
    R own{}, refused{};
    if (!CallShape(fn, codexMain_pJavaEnv, args, &own)) return false;
    std::thread([&] { CallShape<R>(fn, nullptr, args, &refused); }).join();
    *pOwn = std::to_string(own);
    *pRefused = std::to_string(refused);
    return true;
}

// A script's thread learns nothing from a refusal it could take for an
// answer: the refused native answers what it answers for a missing object,
// its failure value. (The refusals of levels, steps and AI modes answered 0,
// which is a level, a step count and a mode.)
TEST_F(HostileMod, ARefusedNativeAnswersWhatItAnswersWithoutItsObject)
{
    // The classes whose natives act on the object they are called on, less
    // the natives that ignore it.
    const std::set<std::string> classes = {"CodexThing", "CodexActor",  "CodexPlayer", "CodexItem",
                                           "CodexProp",  "CodexProjectile", "CodexRegion", "CodexWorld",
                                           "CodexSector", "CodexQuest", "CodexCollision"};
    const std::set<std::string> ignoring = {"CodexCollision.Create", "CodexSector.FindAtPos",
                                            "CodexThing.GuidFromCastID", "CodexWorld.GetLastEmitterRenderCount"};
    testing::internal::CaptureStderr();
    int compared = 0;
    for (uint32_t i = 0; i < SCRIPT_NUM_TABLES; ++i) {
        const ScriptTable* t = script_GetTable(i);
        if (!classes.count(t->className)) continue;
        for (int r = 0; r < t->numRows; ++r) {
            const JNINativeMethod& row = t->pRows[r];
            const std::string what = std::string(t->className) + "." + row.name;
            if (ignoring.count(what)) continue;
            const std::string sig = row.signature;
            const std::string args = sig.substr(0, sig.find(')') + 1);
            const char ret = sig.back();
            std::string own, refused;
            bool bCalled = false;
            if (sig.size() == args.size() + 1 && ret == 'I') bCalled = Answers<jint>(row.fnPtr, args, &own, &refused);
            if (sig.size() == args.size() + 1 && ret == 'Z')
                bCalled = Answers<jboolean>(row.fnPtr, args, &own, &refused);
            if (sig.size() == args.size() + 1 && ret == 'F') bCalled = Answers<jfloat>(row.fnPtr, args, &own, &refused);
            if (!bCalled) continue;
            ++compared;
            EXPECT_EQ(refused, own) << what << sig;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(compared, 200);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
}

TEST_F(HostileMod, NumbersThatAreNoNumbersAreRefusedAndChangeNothing)
{
    Load();
    GameActor* a = ActorAt(50.0f);
    a->health = 20.0f;
    a->maxHealth = 30.0f;
    a->walkSpeed = 40.0f;
    a->runSpeed = 80.0f;
    const Vector3 at = a->matrix.pos;
    EXPECT_EQ(H("nonFinite", a->GetGUID()), "false|-1.0|-1.0|-1.0|false|-1|true");
    EXPECT_EQ(a->matrix.pos.x, at.x);
    EXPECT_EQ(a->health, 20.0f);
    EXPECT_EQ(a->runSpeed, 80.0f);
    EXPECT_EQ(a->walkSpeed, 40.0f);
    // Every native of every class that takes a float: each bad number in
    // each place, the state read back after every call.
    for (const char* cls : {"CodexThing", "CodexActor", "CodexWorld", "CodexSector", "CodexCamera", "CodexSound",
                            "CodexCollision", "CodexSequence", "CodexSystem", "Codex"}) {
        const std::vector<std::string> r = Split(H("sweep", a->GetGUID(), cls));
        ASSERT_GE(r.size(), 1u) << cls;
        EXPECT_EQ(r[0].find("sweep failed"), std::string::npos) << r[0];
        EXPECT_NE(r[0], "0") << cls << " has no native that takes a float";
        EXPECT_EQ(r.size(), 1u) << cls << " acted on a bad number: " << (r.size() > 1 ? r[1] : "");
    }
    EXPECT_TRUE(std::isfinite(a->matrix.pos.x) && std::isfinite(a->health));
    a->Delete();
}

TEST_F(HostileMod, AScriptCannotWriteFilesStartProcessesReadTheUsersPropertiesOrEndTheGame)
{
    Load();
    GameActor* a = ActorAt(50.0f);
    a->health = 20.0f;
    TestTempDir dir;
    const std::string path = dir.Path() + "/written_by_a_mod";
    EXPECT_EQ(H("escape", a->GetGUID(), path.c_str()),
              "refused|refused|refused|refused|refused|refused|refused|refused|refused|refused|true|20.0");
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the script wrote " << path;
    a->Delete();
}

TEST_F(HostileMod, AScriptThatNeverReturnsIsNamedAndTakenBackSoTheFrameGoesOn)
{
    codexMain_watchLimitMs = 300;
    CodexScript* s = codexMain_CreateScript("TestEndless");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    const float none[4] = {};
    testing::internal::CaptureStderr();
    // A spin ignores the interrupt and is stopped; a sleep for good ends at
    // the interrupt; a script run after them sleeps as asked, no interrupt
    // left over for it.
    for (int32_t id : {1, 2, 3}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(codexMain_AddTimer(s, id, stdClock.gameTime, none), 1);
        codexMain_UpdateTimers();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(20)) << id;
        if (id == 2) {
            EXPECT_EQ(StaticText("TestEndless", "slept"), "interrupted");
        }
    }
    EXPECT_EQ(StaticText("TestEndless", "slept"), "slept");
    EXPECT_EQ(codexMain_NumTakenBack(), 2u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TestEndless(0): the script's timer has run for "), std::string::npos) << err;
    EXPECT_NE(err.find("without returning (the limit is 300 ms): it is interrupted"), std::string::npos) << err;
    EXPECT_NE(err.find("TestEndless(0): the script's timer goes on after "), std::string::npos) << err;
    EXPECT_EQ(codexMain_CallDepth(), 0u);
    // The script is still there and still answers.
    EXPECT_EQ(codexMain_FindScript(s->guid), s);
}

TEST_F(HostileMod, AStaticInitializerThatThrowsIsToldWithItsCause)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(codexMain_CreateScript("TestStaticThrows"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TestStaticThrows(0): the script class's static initializer threw "
                       "java.lang.IllegalStateException: the mod's table is missing"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
}

TEST_F(HostileMod, EventsNestedTillTheStackRunsOutAreToldWithTheScriptEventAndDepth)
{
    GameThing* t = New<GameThing>(THING_TYPE_PROP);
    t->pCodex = codexMain_CreateScript("TestDeepEvents");
    ASSERT_NE(t->pCodex, nullptr);
    t->pCodex->pThing = t;
    ASSERT_EQ(codexMain_InstantiateThing(t, nullptr, 0), 1);
    const float none[4] = {};
    testing::internal::CaptureStderr();
    codexMessage_SendTriggered(t, 1, 0, none);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string head = "script exception in TestDeepEvents.triggered of script " + std::to_string(t->pCodex->guid) +
                             " (events nested ";
    const size_t at = err.find(head);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find("deep): java.lang.StackOverflowError, the script's stack ran out", at), std::string::npos) << err;
    EXPECT_GT(StaticInt("TestDeepEvents", "deepest"), 10);
    EXPECT_EQ(codexMain_CallDepth(), 0u);
    codexMain_DestroyScript(t->pCodex);
    t->pCodex = nullptr;
    t->Delete();
}

}  // namespace
