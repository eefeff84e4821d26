// Console lines run by a script in the running sample chronicle, with its
// scripts on a real Java machine: a thing spawned and a change of location
// that a saved game keeps and a restore brings back.

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiConsole.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "support/recordDriverControl.h"
#include "support/sampleData.h"
#include "support/sampleGameTest.h"
#include "support/testGame.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

namespace {

class ConsoleScript : public SampleGameTest {
protected:
    void SetUp() override
    {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(cuiConsole_bStartup, 1u);
        ASSERT_GE(rpgParty.numMembers, 1u);
    }

    // The script's answers to the lines (joined by ";").
    std::string Script(const char* lines)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass("TestConsoleLines");
        EXPECT_NE(c, nullptr);
        if (!c) {
            env->ExceptionClear();
            return "";
        }
        jmethodID m = env->GetStaticMethodID(c, "run", "(Ljava/lang/String;)Ljava/lang/String;");
        jstring arg = env->NewStringUTF(lines);
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, m, arg));
        EXPECT_FALSE(env->ExceptionCheck());
        env->ExceptionClear();
        char out[256];
        codexMain_CopyString(env, s, out, sizeof out);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(arg);
        env->DeleteLocalRef(c);
        return out;
    }
    static int Count(const GameWorld* w, const char* name)
    {
        int n = 0;
        for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (!strcasecmp(t->templateName, name) && !(t->flags & THING_FLAG_DESTROYED)) ++n;
        return n;
    }
};

TEST_F(ConsoleScript, LinesFromAScriptSpawnAThingChangeLocationAndTheSavedGameKeepsBoth)
{
    GameWorld* hall = gameChronicle.GetWorld(0);
    const int townsmen = Count(hall, "townsman");
    EXPECT_EQ(Script("addthing townsman;jump Crypt;nosuchword"), "true|true|false");
    EXPECT_EQ(Count(hall, "townsman"), townsmen + 1);

    // The jump is run at the end of the frame: the party stands in the crypt.
    mainSequence.Frame(0);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    ASSERT_NE(rpgParty.aMembers[0], nullptr);
    EXPECT_EQ(rpgParty.aMembers[0]->pWorld, gameChronicle.GetWorld(1));

    mainSequence.RequestSave(1);
    mainSequence.Frame(0);
    const std::string slot = dir.File("SaveGames/SP1");
    ASSERT_TRUE(std::filesystem::exists(slot + "/!main.ksg")) << slot;
    EXPECT_TRUE(std::filesystem::exists(slot + "/location_0.ksw"));

    // Played on and then restored: the saved crypt, and the hall as it was
    // left, with the townsman the script added.
    EXPECT_EQ(Script("jump Hall"), "true");
    mainSequence.Frame(0);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    mainSequence.RequestRestore(1);
    mainSequence.Frame(0);
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(Script("jump Hall"), "true");
    mainSequence.Frame(0);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(Count(gameChronicle.GetWorld(0), "townsman"), townsmen + 1);
}

}  // namespace
