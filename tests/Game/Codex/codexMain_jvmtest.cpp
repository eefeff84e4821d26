// The script host on a real Java machine, with -Xcheck:jni: the interface
// classes of the game tree and the test scripts of tests/Game/Codex/java.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainVideo.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Net/netSequence.h"
#include "Game/Script/script.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "platform/platJava.h"
#include "support/testTempDir.h"

// LeakSanitizer's scan of thread-local storage faults on the Java machine's
// threads; without it the machine's own allocations are suppressed by name,
// and those of the system libraries held only from thread-local storage too.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

// A suite that starts the game starts the window library too, which keeps
// its per-thread error text only from thread-local storage.
extern "C" const char* testMain_ExtraLeakSuppressions()
{
    return "leak:libSDL2-2.0.so\n";
}

namespace {

// The game runs in its data tree, where the shipped class path entries are;
// the test scripts come in as the -user folder's.
class JavaEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(chdir(CORVANE_BINARY_DIR "/gamedata"), 0);
        platJava_SetLibraryPath(nullptr);
        platJava_AddOption("-Xcheck:jni");
        // The machine fixes its class path when it is made, and it is made
        // once: relative entries name the folders of the directory it was made
        // in. Made by the first test that starts the game, they would name that
        // test's copy of the tree, gone when the test ends, and a script class
        // no test before had loaded could no longer be found in a later test.
        // Made here, in the built tree, with the user folder every suite names,
        // they hold for the whole process, whatever order the tests run in.
        char classPath[CODEX_CLASSPATH_MAXSIZE + 1];
        codexMain_BuildClassPath(CORVANE_BINARY_DIR "/tests/jvm", classPath, sizeof classPath);
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        ASSERT_EQ(platJava_Create(classPath, &vm, &env), 1);
    }
};
const testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new JavaEnvironment);

class CodexHost : public testing::Test {
protected:
    void SetUp() override
    {
        snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(gameThing_Startup(), 1);
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);
        box = new UiTextBox();
        cuiStatusBar_pOutput = box;
        stdClock.gameTime = 1000;
        warnings = platJava_NumWarnings();
    }
    void TearDown() override
    {
        gameChronicle.numScripts = 0;
        for (CodexScript*& s : gameChronicle.aScripts) s = nullptr;
        codexMain_Shutdown();
        // The scripts' flags go with them: the next test's chronicle is unloaded.
        gameChronicle.Clear();
        gameThing_Shutdown();
        cuiStatusBar_pOutput = nullptr;
        delete box;
        mainPlatform_userDir[0] = 0;
        stdClock.gameTime = 0;
        EXPECT_EQ(platJava_NumWarnings(), warnings) << "the machine reported a JNI misuse";
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0;; ++i) {
            UiTextItem* item = box->GetItem(i);
            if (!item) break;
            out.emplace_back(item->pText ? item->pText : "");
        }
        return out;
    }

    CodexScript* Make(const char* name)
    {
        CodexScript* s = codexMain_CreateScript(name);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            EXPECT_EQ(codexMain_InstantiateScript(s), 1);
        }
        return s;
    }

    // A thing with a GUID and, when named, its script built as the scene would.
    void Scripted(GameThing& t, const char* name)
    {
        t.AssignGUID();
        t.pCodex = codexMain_CreateScript(name);
        ASSERT_NE(t.pCodex, nullptr);
        t.pCodex->pThing = &t;
        ASSERT_EQ(codexMain_InstantiateThing(&t, nullptr, 0), 1);
    }
    void Unscript(GameThing& t)
    {
        codexMain_ReleaseAllCaptures(&t);
        if (t.pCodex) codexMain_DestroyScript(t.pCodex);
        t.pCodex = nullptr;
    }

    std::string Field(const char* cls, const char* field)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass(cls);
        jfieldID f = env->GetStaticFieldID(c, field, "Ljava/lang/String;");
        auto s = static_cast<jstring>(env->GetStaticObjectField(c, f));
        EXPECT_FALSE(env->ExceptionCheck());
        char out[256];
        codexMain_CopyString(env, s, out, sizeof out);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(c);
        return out;
    }

    UiTextBox* box = nullptr;
    unsigned warnings = 0;
};

TEST(CodexClassPath, UserFolderComesFirstAndLongOnesAreLeftOut)
{
    struct Case { std::string user; const char* expected; };
    const Case cases[] = {
        {"", "classes.zip:codex:codex/SP:codex/MP:codex/system:codex.kob"},
        {"U", "classes.zip:U/codex:U/codex/system:U/codex.kob:codex:codex/SP:codex/MP:codex/system:codex.kob"},
        {"a\\b", "classes.zip:a/b/codex:a/b/codex/system:a/b/codex.kob:codex:codex/SP:codex/MP:codex/system:codex.kob"},
        {std::string(400, 'u'), "classes.zip:codex:codex/SP:codex/MP:codex/system:codex.kob"},
    };
    for (const Case& c : cases) {
        char out[CODEX_CLASSPATH_MAXSIZE + 1];
        codexMain_BuildClassPath(c.user.c_str(), out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.user.size();
    }
}

TEST_F(CodexHost, EveryTableRegistersAndEveryDeclaredNativeIsInATable)
{
    EXPECT_EQ(codexMain_numNatives, 447u);
    std::set<std::string> rows[SCRIPT_NUM_TABLES];
    for (uint32_t i = 0; i < SCRIPT_NUM_TABLES; ++i) {
        const ScriptTable* t = script_GetTable(i);
        EXPECT_EQ(t->registered, t->numRows) << t->className;
        EXPECT_EQ(t->accepted, 1) << t->className;
    }
    // Reflection lists every native each class declares; each must be a row
    // of its class's tables, or calling it would fail in the script.
    JNIEnv* env = codexMain_pJavaEnv;
    jclass lister = env->FindClass("NativeList");
    ASSERT_NE(lister, nullptr);
    jmethodID of = env->GetStaticMethodID(lister, "of", "(Ljava/lang/Class;)[Ljava/lang/String;");
    std::set<std::string> classes;
    for (uint32_t i = 0; i < SCRIPT_NUM_TABLES; ++i) classes.insert(script_GetTable(i)->className);
    size_t declared = 0;
    for (const std::string& name : classes) {
        std::set<std::string> table;
        for (uint32_t i = 0; i < SCRIPT_NUM_TABLES; ++i) {
            const ScriptTable* t = script_GetTable(i);
            if (name != t->className) continue;
            for (int r = 0; r < t->numRows; ++r)
                table.insert(std::string(t->pRows[r].name) + " " + t->pRows[r].signature);
        }
        jclass c = env->FindClass(name.c_str());
        ASSERT_NE(c, nullptr) << name;
        auto list = static_cast<jobjectArray>(env->CallStaticObjectMethod(lister, of, c));
        ASSERT_FALSE(env->ExceptionCheck());
        for (jsize k = 0; k < env->GetArrayLength(list); ++k) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(list, k));
            ASSERT_FALSE(env->ExceptionCheck());
            char text[256];
            codexMain_CopyString(env, s, text, sizeof text);
            EXPECT_TRUE(table.count(text)) << name << " declares " << text << ", which no table binds";
            ++declared;
            env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(list);
        env->DeleteLocalRef(c);
    }
    EXPECT_EQ(declared, 447u);
    env->DeleteLocalRef(lister);
}

TEST_F(CodexHost, AFailedRegistrationIsReported)
{
    jclass c = codexMain_FindClass("CodexProp");
    const JNINativeMethod bad[] = {
        {const_cast<char*>("GetPropFlags"), const_cast<char*>("()I"), script_GetTable(7)->pRows[0].fnPtr},
        {const_cast<char*>("NoSuchNative"), const_cast<char*>("()I"), script_GetTable(7)->pRows[0].fnPtr},
    };
    const uint32_t before = codexMain_numNatives;
    EXPECT_EQ(codexMain_RegisterNatives(c, bad, 2), 0);
    EXPECT_EQ(codexMain_numNatives, before);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
    EXPECT_EQ(codexMain_RegisterNatives(nullptr, bad, 1), 0);
    codexMain_pJavaEnv->DeleteLocalRef(c);
}

TEST_F(CodexHost, ConstructorsAreReflectedIntoKindsAndSignatures)
{
    CodexClass* c = codexMain_LoadClass("TestCtor");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->ctorSignature, "(IFLjava/lang/String;)V");
    EXPECT_NE(c->ctorMethod, nullptr);
    ASSERT_EQ(c->numParams, 3u);
    EXPECT_EQ(c->params[0].kind, CODEX_PARAM_INT);
    EXPECT_EQ(c->params[1].kind, CODEX_PARAM_FLOAT);
    EXPECT_EQ(c->params[2].kind, CODEX_PARAM_TEXT);
    // The same name gives the same record until its last holder lets go.
    EXPECT_EQ(codexMain_LoadClass("TestCtor"), c);
    EXPECT_EQ(c->refCount, 2u);
    EXPECT_EQ(codexMain_numClasses, 1u);
    codexMain_ReleaseClass(c);
    codexMain_ReleaseClass(c);
    EXPECT_EQ(codexMain_numClasses, 0u);

    CodexClass* wide = codexMain_LoadClass("TestWide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->numParams, 16u);
    EXPECT_EQ(wide->ctorMethod, nullptr);
    codexMain_ReleaseClass(wide);

    // Descriptors longer than a signature holds: leaving one out would name
    // the class's other constructor, so none is run.
    testing::internal::CaptureStderr();
    CodexClass* longCtor = codexMain_LoadClass("TestLongCtor");
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(longCtor, nullptr);
    ASSERT_EQ(longCtor->numParams, 2u);  // the first constructor declared
    EXPECT_EQ(longCtor->ctorMethod, nullptr);
    EXPECT_STREQ(longCtor->ctorSignature, "");
    EXPECT_NE(said.find("TestLongCtor(0): the constructor's signature is too long"), std::string::npos) << said;
    codexMain_ReleaseClass(longCtor);

    // No public constructor: no parameters, no constructor, still loaded.
    CodexClass* hidden = codexMain_LoadClass("TestHidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->numParams, 0u);
    EXPECT_EQ(hidden->ctorMethod, nullptr);
    codexMain_ReleaseClass(hidden);

    // Packaged and primitive types other than the game's still match.
    CodexClass* things = codexMain_LoadClass("TestThings");
    ASSERT_NE(things, nullptr);
    EXPECT_STREQ(things->ctorSignature, "(LCodexActor;LCodexThing;LCodexRegion;Ljava/util/List;J)V");
    EXPECT_NE(things->ctorMethod, nullptr);
    codexMain_ReleaseClass(things);

    EXPECT_EQ(codexMain_LoadClass("NoSuchScript"), nullptr);
    CodexClass* events = codexMain_LoadClass("TestEvents");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->numMethods, 7u);
    codexMain_ReleaseClass(events);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
}

// A chronicle or template naming a class the class path lacks (a modder's
// typo) makes no script, and the program's output names the class, once.
TEST_F(CodexHost, AMissingScriptClassIsNamedOnceAndMakesNoScript)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(codexMain_CreateScript("SampleHallTypo"), nullptr);
    EXPECT_EQ(codexMain_CreateScript("SampleHallTypo"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("SampleHallTypo(0): the script class is not in the class path");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("SampleHallTypo", first + 1), std::string::npos) << err;
    EXPECT_EQ(codexMain_numScripts, 0u);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
}

// A class file that is there but damaged (cut short by a failed copy) is
// told as one that does not load, not as a class the class path lacks.
TEST_F(CodexHost, ADamagedScriptClassFileIsToldAsOneThatDoesNotLoad)
{
    const std::string path = "../tests/jvm/codex/TestCutShort.class";  // the user folder the fixture names
    {
        std::ifstream in("../tests/jvm/codex/TestEvents.class", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 64u);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(codexMain_CreateScript("TestCutShort"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    std::remove(path.c_str());
    EXPECT_NE(err.find("TestCutShort(0): the script class's file does not load"), std::string::npos) << err;
    EXPECT_EQ(err.find("not in the class path"), std::string::npos) << err;
    EXPECT_EQ(codexMain_numScripts, 0u);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
}

TEST_F(CodexHost, InstancesGetGuidsAndTheirConstructorArguments)
{
    GameThing actor, plain, holder;
    actor.AssignGUID();
    plain.AssignGUID();
    holder.AssignGUID();
    GameThing* scene[] = {&plain, &actor, nullptr};

    holder.pCodex = codexMain_CreateScript("TestCtor");
    ASSERT_NE(holder.pCodex, nullptr);
    EXPECT_EQ(holder.pCodex->guid, 1u);
    holder.pCodex->pThing = &holder;
    CodexParam* p = holder.pCodex->params;
    p[0].kind = CODEX_PARAM_INT;
    p[0].value[0] = 5;
    p[1].kind = CODEX_PARAM_FLOAT;
    const float f = 2.5f;
    memcpy(&p[1].value[0], &f, 4);
    p[2].kind = CODEX_PARAM_TEXT;
    p[2].pText = new char[4]{'a', '\xE9', 'b', 0};
    ASSERT_EQ(codexMain_InstantiateThing(&holder, scene, 3), 1);
    EXPECT_EQ(Field("TestCtor", "seen"), "1:5:2.5:a\xE9" "b");
    Unscript(holder);

    // Thing arguments are made as the class the constructor declares; scene
    // indexes become GUIDs; no thing and an index past the table give null.
    holder.pCodex = codexMain_CreateScript("TestThings");
    ASSERT_NE(holder.pCodex, nullptr);
    EXPECT_EQ(holder.pCodex->guid, 2u);
    holder.pCodex->pThing = &holder;
    p = holder.pCodex->params;
    p[0].kind = CODEX_PARAM_ACTOR;
    p[0].value[0] = 1;
    p[1].kind = CODEX_PARAM_THING;
    p[1].value[0] = 0;
    p[2].kind = CODEX_PARAM_REGION;
    p[2].value[0] = 0xFFFFFFFF;
    ASSERT_EQ(codexMain_InstantiateThing(&holder, scene, 3), 1);
    EXPECT_EQ(Field("TestThings", "seen"), "CodexActor:" + std::to_string(actor.GetGUID()) + ":CodexThing:" +
                                               std::to_string(plain.GetGUID()) + ":true:true:0");
    EXPECT_EQ(p[0].value[0], actor.GetGUID());
    EXPECT_EQ(codexMain_FindScript(2), holder.pCodex);
    EXPECT_EQ(codexMain_FindScript(0), nullptr);
    Unscript(holder);
    EXPECT_EQ(codexMain_FindScript(2), nullptr);
    EXPECT_EQ(codexMain_numScripts, 0u);
}

TEST_F(CodexHost, BeginSceneReachesTheChronicleScriptWhichPrintsToTheConsole)
{
    GameThing thing;
    Scripted(thing, "TestEvents");
    CodexScript* chronicle = Make("TestEvents");
    gameChronicle.aScripts[0] = chronicle;
    gameChronicle.numScripts = 1;
    codexMessage_SendBeginScene(nullptr, 42);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "beginscene " + std::to_string(chronicle->guid) + " 42");
    Unscript(thing);
}

TEST_F(CodexHost, AThrowingScriptIsLoggedAndTheNextEventStillArrives)
{
    GameThing thing;
    Scripted(thing, "TestEvents");
    CodexScript* other = Make("TestEvents");
    ASSERT_EQ(codexMain_Capture(other, &thing, 99), 1);
    codexMessage_SendClicked(&thing, nullptr);
    EXPECT_FALSE(codexMain_pJavaEnv->ExceptionCheck());
    codexMain_Release(other, &thing);
    codexMessage_SendClicked(&thing, nullptr);
    const std::string own = "clicked " + std::to_string(thing.pCodex->guid) + " 0";
    EXPECT_EQ(Lines(), (std::vector<std::string>{own, "clicked " + std::to_string(other->guid) + " 99", own}));
    Unscript(thing);
}

TEST_F(CodexHost, QuestionsAndAmountsPassAlongTheCaptures)
{
    GameThing item;
    Scripted(item, "TestEvents");
    CodexScript* a = Make("TestEvents");
    CodexScript* b = Make("TestEvents");
    codexMain_Capture(a, &item, 1);
    codexMain_Capture(b, &item, 2);
    codexMain_Capture(b, &item, 2);  // the second capture only changes the argument
    EXPECT_EQ(b->numCaptures, 1);
    // The item, then B (the newest); B says no, so A is not asked.
    EXPECT_EQ(codexMessage_SendUnworn(&item, nullptr), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"unworn " + std::to_string(item.pCodex->guid) + " 0",
                                                 "unworn " + std::to_string(b->guid) + " 2"}));
    // 10 through the thing (4) and a capture answering -1: -1 as the last
    // answer; with one more capture to ask, 0 and that one is not asked.
    EXPECT_FLOAT_EQ(codexMessage_SendDamaged(&item, nullptr, 10.0f, 0), 0.0f);
    EXPECT_EQ(Lines().size(), 4u);
    codexMain_Release(a, &item);
    EXPECT_FLOAT_EQ(codexMessage_SendDamaged(&item, nullptr, 10.0f, 0), -1.0f);
    EXPECT_EQ(Lines().size(), 6u);
    Unscript(item);
    EXPECT_EQ(a->numCaptures, 0);
}

TEST_F(CodexHost, ACaptureEndedDuringTheWalkIsPassedOverSafely)
{
    GameThing thing;
    Scripted(thing, "TestEvents");
    CodexScript* a = Make("TestEvents");
    CodexScript* b = Make("TestEvents");
    codexMain_Capture(a, &thing, 0);
    codexMain_Capture(b, &thing, 0);
    // The thing's own script ends B's capture, the next in the walk: B is
    // passed over and A, after it, still hears the event.
    const float none[4] = {};
    codexMessage_SendTriggered(&thing, static_cast<int32_t>(b->guid), 0, none);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"triggered " + std::to_string(thing.pCodex->guid),
                                                 "triggered " + std::to_string(a->guid)}));
    EXPECT_EQ(b->numCaptures, 0);
    Unscript(thing);
}

TEST_F(CodexHost, TimersFireInOrderAndThoseSetWhileFiringWaitForTheNextFrame)
{
    CodexScript* s = Make("TestEvents");
    const float v[4] = {};
    codexMain_AddTimer(s, 1, 1500, v);
    codexMain_AddTimer(s, 2, 1500, v);
    codexMain_AddTimer(s, 5, 1200, v);
    codexMain_AddTimer(s, 3, 1500, v);
    codexMain_AddTimer(s, 3, 1600, v);
    codexMain_AddTimer(s, 3, 1700, v);
    EXPECT_EQ(codexMain_KillTimer(s, 3), 1);
    EXPECT_EQ(codexMain_KillTimer(s, 3), 0);
    stdClock.gameTime = 1200;
    codexMain_UpdateTimers();  // 5 sets 6 with no delay: not in this pass
    EXPECT_EQ(Lines(), (std::vector<std::string>{"timer 5 at 1200"}));
    codexMain_UpdateTimers();
    stdClock.gameTime = 1499;
    codexMain_UpdateTimers();
    stdClock.gameTime = 1500;
    codexMain_UpdateTimers();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"timer 5 at 1200", "timer 6 at 1200", "timer 2 at 1500",
                                                 "timer 1 at 1500"}));
    EXPECT_EQ(s->numTimers, 0);
    EXPECT_EQ(codexMain_pTimers, nullptr);
}

TEST_F(CodexHost, ATimerSurvivesSaveAndRestoreOfTheScriptRecords)
{
    TestTempDir dir;
    const std::string path = dir.Path() + "/scripts.sav";
    CodexScript* s = codexMain_CreateScript("TestSaved");
    ASSERT_NE(s, nullptr);
    s->params[0].kind = CODEX_PARAM_INT;
    s->params[0].value[0] = 500;
    s->params[2].kind = CODEX_PARAM_TEXT;
    s->params[2].pText = new char[3]{'a', 'b', 0};
    GameThing holder;
    holder.AssignGUID();
    holder.pCodex = s;
    s->pThing = &holder;
    ASSERT_EQ(codexMain_InstantiateThing(&holder, nullptr, 0), 1);
    const uint32_t guid = s->guid;

    stdClock.gameTime = 1200;
    uint32_t out = stdFile_OpenFullPath(path.c_str(), "wb");
    ASSERT_NE(out, 0u);
    ASSERT_EQ(codexMain_SaveGuidCounter(out), 1);
    ASSERT_EQ(codexMain_SaveScript(s, out, 0), 1);
    CodexScript* shortOne = Make("TestShortRestore");
    ASSERT_EQ(codexMain_SaveScript(shortOne, out, 1), 1);
    ASSERT_EQ(codexMain_SaveGuidCounter(out), 1);
    stdFile_Close(out);
    Unscript(holder);
    codexMain_DestroyScript(shortOne);
    EXPECT_EQ(codexMain_pTimers, nullptr);

    // The record as it lies in the file: tag, flags, three parameters, then
    // the script's own block behind its length.
    std::vector<uint8_t> bytes;
    uint32_t in = stdFile_OpenFullPath(path.c_str(), "rb");
    ASSERT_EQ(stdFile_ReadAll(in, bytes), 1);
    stdFile_Close(in);
    const uint8_t head[] = {11, 0, 0, 0, 2, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0xF4, 1, 0, 0};
    ASSERT_GT(bytes.size(), sizeof head);
    EXPECT_EQ(memcmp(bytes.data(), head, sizeof head), 0);

    in = stdFile_OpenFullPath(path.c_str(), "rb");
    ASSERT_EQ(codexMain_RestoreGuidCounter(in), 1);
    CodexScript* r = codexMain_CreateScript("TestSaved");
    holder.pCodex = r;
    r->pThing = &holder;
    codexMain_SetGuid(r, guid);
    ASSERT_EQ(codexMain_RestoreScript(r, in, 0), 1);
    CodexScript* r2 = codexMain_CreateScript("TestShortRestore");
    // It reads less than it wrote; the next section is found all the same.
    ASSERT_EQ(codexMain_RestoreScript(r2, in, 1), 1);
    EXPECT_EQ(codexMain_RestoreGuidCounter(in), 1);
    stdFile_Close(in);
    EXPECT_STREQ(r->params[2].pText, "ab");

    stdClock.gameTime = 1499;
    codexMain_UpdateTimers();
    stdClock.gameTime = 1500;
    codexMain_UpdateTimers();
    // The constructor rebuilt the object and set a timer of its own at 1700;
    // restore put back the saved one.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"restored ab 2.5 true due 1500", "timer 7 at 1500 ab"}));
    EXPECT_EQ(r->numTimers, 0);
    Unscript(holder);
}

TEST_F(CodexHost, DestroyingAScriptInsideItsTimerPassLeavesNoTimerBehind)
{
    CodexScript* s = Make("TestEvents");
    const float v[4] = {};
    codexMain_AddTimer(s, 5, 1000, v);  // sets timer 6 while firing
    codexMain_UpdateTimers();
    EXPECT_EQ(s->numTimers, 1);
    codexMain_DestroyScript(s);
    EXPECT_EQ(codexMain_pTimers, nullptr);
    stdClock.gameTime = 5000;
    codexMain_UpdateTimers();
}

// A script destroyed while a movie waits to tell it that it ended is no
// longer the movie's: the movie's end reaches no freed script.
TEST_F(CodexHost, ADestroyedScriptIsNoLongerTheOneAMovieTells)
{
    CodexScript* s = Make("TestEvents");
    CodexScript* other = Make("TestEvents");
    mainVideo_pScript = s;
    codexMain_DestroyScript(other);
    EXPECT_EQ(mainVideo_pScript, s);
    codexMain_DestroyScript(s);
    EXPECT_EQ(mainVideo_pScript, nullptr);
}

TEST_F(CodexHost, TheSampleLocationScriptAnswersBeginSceneAndKeepsTime)
{
    CodexScript* s = Make("SampleHall");
    ASSERT_NE(s, nullptr);
    gameChronicle.aScripts[0] = s;
    gameChronicle.numScripts = 1;
    codexMessage_SendBeginScene(nullptr, 7);
    stdClock.gameTime = 61000;
    codexMain_UpdateTimers();
    // No player 7 stands anywhere: the opening cutscene ends as it begins.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Welcome to the hall.", "The hall is yours.", "1 minute in the hall."}));
    gameChronicle.ClearAllChronicleFlags();
}

// On the host of a network game every player whose scene began is told the
// minutes where its character stands: the host's own player in its status
// bar, a client's through the session. A line of no thing reached no one.
TEST_F(CodexHost, TheSampleHallTellsEveryPlayerOfANetworkGameTheMinutes)
{
    // Greeted, the opening seen and Ivo along: only the minutes are told.
    for (uint32_t flag : {0u, 1u, 2u}) gameChronicle.SetChronicleFlag(flag);
    netTest_StartHeadless();
    ASSERT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
    PlatNetSession* dp = netMain_pDirectPlay;
    auto character = [] {
        GameThing* t = gameThing_CreateByType(THING_TYPE_PLAYER);
        t->AssignGUID();
        return t;
    };
    GameThing* anna = character();
    GameThing* wren = character();
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.Local().pActor = static_cast<GameActor*>(anna);
    NetPlayer& r = netGame.aPlayers[2];
    r.role = NETPLAYER_ROLE_CLIENT;
    r.state = NETPLAYER_STATE_INGAME;
    r.id = dp->AddHeadlessClient();
    r.pActor = static_cast<GameActor*>(wren);

    CodexScript* s = Make("SampleHall");
    ASSERT_NE(s, nullptr);
    gameChronicle.aScripts[0] = s;
    gameChronicle.numScripts = 1;
    codexMessage_SendBeginScene(nullptr, anna->GetGUID());
    codexMessage_SendBeginScene(nullptr, wren->GetGUID());
    netTest_Sent(dp);
    stdClock.gameTime = 61000;
    codexMain_UpdateTimers();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 minute in the hall."}));
    std::vector<std::string> told;
    for (const auto& [id, m] : netTest_Sent(dp))
        if (m.type == NETMSG_PRINT && id == r.id) told.emplace_back(reinterpret_cast<const char*>(m.payload + 1));
    EXPECT_EQ(told, (std::vector<std::string>{"1 minute in the hall."}));

    r.pActor = nullptr;
    netGame.Local().pActor = nullptr;
    netTest_EndSession();
    platNet_SetHeadless(false);
    anna->Delete();
    wren->Delete();
    gameChronicle.ClearAllChronicleFlags();
}

TEST_F(CodexHost, SceneBlocksFillTheScriptsParameters)
{
    GameThing t;
    t.AssignGUID();
    t.pCodex = codexMain_CreateScript("TestCtor");
    ASSERT_NE(t.pCodex, nullptr);
    t.pCodex->pThing = &t;
    // Two entries for a class of three: the third stays kind 0.
    StdByteWriter w;
    w.U32(1);
    w.U32(9);
    w.U32(7);
    w.U32(2);
    w.Bytes("hi", 2);
    StdByteReader r(w.Data());
    ASSERT_EQ(codexMain_ReadParams(&t, 2, r), 1);
    EXPECT_EQ(t.pCodex->params[0].kind, 1u);
    EXPECT_EQ(t.pCodex->params[0].value[0], 9u);
    EXPECT_STREQ(t.pCodex->params[1].pText, "hi");
    EXPECT_EQ(t.pCodex->params[2].kind, 0u);
    // Refused blocks keep what the script had: a text length near 2^32, a
    // text past the end, a kind no block has.
    const std::vector<std::vector<uint32_t>> bad = {{7, 0xFFFFFFFF}, {7, 100}, {12}};
    for (const auto& words : bad) {
        StdByteWriter b;
        for (uint32_t v : words) b.U32(v);
        StdByteReader br(b.Data());
        EXPECT_EQ(codexMain_ReadParams(&t, 1, br), 0);
        EXPECT_STREQ(t.pCodex->params[1].pText, "hi");
    }
    // More entries than the class has: the rest are read and dropped.
    StdByteWriter more;
    for (uint32_t i = 0; i < 5; ++i) {
        more.U32(1);
        more.U32(i);
    }
    more.U32(0xABCD);
    StdByteReader mr(more.Data());
    ASSERT_EQ(codexMain_ReadParams(&t, 5, mr), 1);
    EXPECT_EQ(mr.U32(), 0xABCDu);
    EXPECT_EQ(t.pCodex->params[2].value[0], 2u);
    Unscript(t);
}

TEST_F(CodexHost, DamagedScriptRecordsAreRefused)
{
    TestTempDir dir;
    struct Case { const char* what; std::vector<uint32_t> words; };
    const Case cases[] = {
        {"seventeen parameters", {28, 0, 17}},
        {"a text length past the cap", {28, 0, 1, 7, 0xFFFFFFFF}},
        {"a record cut short", {28, 0, 1, 1, 5}},
        {"a block longer than the stream", {28, 0, 0, 29, 1000}},
    };
    for (const Case& c : cases) {
        StdByteWriter w;
        for (uint32_t v : c.words) w.U32(v);
        ASSERT_TRUE(dir.Write("bad.sav", std::string(w.Data().begin(), w.Data().end())));
        uint32_t in = stdFile_OpenFullPath(dir.File("bad.sav").c_str(), "rb");
        CodexScript* s = codexMain_CreateScript("TestShortRestore");
        EXPECT_EQ(codexMain_RestoreScript(s, in, 0), 0) << c.what;
        stdFile_Close(in);
        if (codexMain_FindScript(s->guid) == s) codexMain_DestroyScript(s);
    }
}

TEST_F(CodexHost, NativesNotBuiltYetAnswerTheirFailureValues)
{
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("TestNatives");
    ASSERT_NE(c, nullptr);
    jmethodID probe = env->GetStaticMethodID(c, "probe", "()Ljava/lang/String;");
    ASSERT_NE(probe, nullptr);
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, probe));
    ASSERT_FALSE(env->ExceptionCheck());
    char text[256];
    codexMain_CopyString(env, s, text, sizeof text);
    // Static and instance natives of several tables, from outside any event.
    EXPECT_STREQ(text, "***ERR:Bad Thing***|-1.0|-1.0|-987654321|***ERR:Stream not opened***||false|0|null|0");
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

TEST_F(CodexHost, ShutdownLeavesNoScriptBehindAndALaterStartReusesTheMachine)
{
    GameThing t;
    Scripted(t, "TestEvents");
    mainSave_bRestoring = 1;
    CodexScript* unnumbered = codexMain_CreateScript("TestEvents");
    mainSave_bRestoring = 0;
    ASSERT_NE(unnumbered, nullptr);
    EXPECT_EQ(unnumbered->guid, 0u);
    gameChronicle.aScripts[0] = unnumbered;
    gameChronicle.numScripts = 1;
    const float v[4] = {};
    codexMain_AddTimer(t.pCodex, 1, 5000, v);
    JavaVM* vm = codexMain_pJavaVM;
    EXPECT_EQ(codexMain_Shutdown(), 1);
    EXPECT_EQ(t.pCodex, nullptr);
    EXPECT_EQ(gameChronicle.aScripts[0], nullptr);
    EXPECT_EQ(codexMain_numScripts, 0u);
    EXPECT_EQ(codexMain_Shutdown(), 0);
    ASSERT_EQ(codexMain_Startup(), 1);
    EXPECT_EQ(codexMain_pJavaVM, vm);
    ASSERT_EQ(script_RegisterAllNatives(), 1);
    EXPECT_EQ(codexMain_numNatives, 447u);
    EXPECT_EQ(codexMain_CreateScript("TestEvents")->guid, 1u);
}

TEST_F(CodexHost, AMillionCallsLeaveTheHeapAndLocalReferencesFlat)
{
    CodexScript* s = Make("TestEvents");
    gameChronicle.aScripts[0] = s;
    gameChronicle.numScripts = 1;
    JNIEnv* env = codexMain_pJavaEnv;
    jclass lister = env->FindClass("NativeList");
    jmethodID used = env->GetStaticMethodID(lister, "usedHeap", "()J");
    jclass events = env->FindClass("TestEvents");
    jfieldID calls = env->GetStaticFieldID(events, "calls", "I");
    const float v[4] = {};
    for (int i = 0; i < 20000; ++i) codexMessage_SendStCommand2(nullptr, "hello");
    const jlong before = env->CallStaticLongMethod(lister, used);
    ASSERT_FALSE(env->ExceptionCheck());
    env->SetStaticIntField(events, calls, 0);
    // Each delivery makes its string in a frame of its own; a leak would hold
    // a million strings (tens of megabytes) and overflow -Xcheck:jni's count.
    for (int i = 0; i < 500000; ++i) {
        codexMessage_SendStCommand2(nullptr, "hello");
        codexMessage_SendTimer(s, 1000, v);
    }
    const jlong after = env->CallStaticLongMethod(lister, used);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(env->GetStaticIntField(events, calls), 1000000);
    EXPECT_LT(after - before, 8 << 20) << before << " -> " << after;
    env->DeleteLocalRef(events);
    env->DeleteLocalRef(lister);
}

}  // namespace
