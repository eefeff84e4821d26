// Natives of the world camera and of sounds called from Java test classes on
// a real machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Game/Sim/simCamera.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiSubtitle.h"
#include "UI/uiTextBox.h"
#include "base/stdFile.h"

namespace {

class CameraNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        stdClock.realTime = 10000;
        simCamera_pWorldCamera = &camera;
    }
    void TearDown() override
    {
        simCamera_pWorldCamera = nullptr;
        ScriptNatives::TearDown();
    }
    std::string C(const char* method, uint32_t guid, const char* text = nullptr)
    {
        return Run("TestCameraNatives", method, guid, text);
    }
    SimCamera camera;
};

TEST_F(CameraNatives, ShotsOnTwoThingsInRangeAndOutAndTheRelease)
{
    TestWorld tw(1);
    auto* a = New<GameActor>(THING_TYPE_ACTOR);
    auto* b = New<GameActor>(THING_TYPE_ACTOR);
    ASSERT_EQ(a->PlaceInWorld(&tw.world, &tw.sectors[0], At(20.0f)), 1);
    ASSERT_EQ(b->PlaceInWorld(&tw.world, &tw.sectors[0], At(80.0f)), 1);
    const std::string both = std::to_string(a->GetGUID()) + "," + std::to_string(b->GetGUID());
    C("shots", 0, both.c_str());
    // A missing thing A is no cutscene; then the pair, and a shot of 1.5 seconds.
    EXPECT_EQ(camera.mode, SIMCAMERA_MODE_SHOT);
    EXPECT_EQ(camera.pTargetA, a);
    EXPECT_EQ(camera.pTargetB, b);
    EXPECT_EQ(camera.shotType, 2u);
    EXPECT_EQ(camera.shotVariant, 1u);
    EXPECT_EQ(camera.shotDistance, 1u);
    EXPECT_EQ(camera.shotTimeTotal, 1500);
    // A type, height or distance out of range changes nothing.
    C("bad", 0);
    EXPECT_EQ(camera.shotType, 2u);
    EXPECT_EQ(camera.shotVariant, 1u);
    C("release", 0);
    EXPECT_TRUE(camera.pfnUpdate == &SimCamera::UpdateThirdPerson);
    C("oneShot", a->GetGUID());
    EXPECT_EQ(camera.mode, SIMCAMERA_MODE_SHOT);
    EXPECT_EQ(camera.pTargetA, a);
    EXPECT_EQ(camera.pTargetB, nullptr);
    C("release", 0);
    C("oneShot", 987654);
    EXPECT_TRUE(camera.pfnUpdate == &SimCamera::UpdateThirdPerson);

    // Without a world camera every native does nothing.
    simCamera_pWorldCamera = nullptr;
    C("oneShot", a->GetGUID());
    EXPECT_EQ(C("effects", a->GetGUID()), "0,0,0,0,0,0,0,0,0|0|0|0");
    simCamera_pWorldCamera = &camera;
    camera.ForgetThing(a);
    camera.ForgetThing(b);
}

TEST_F(CameraNatives, EffectsTakeTheEightSlotsAndFlashesOnlyInTheWorldSeen)
{
    TestWorld here(1), there(1);
    auto* seen = New<GameActor>(THING_TYPE_ACTOR);
    auto* away = New<GameActor>(THING_TYPE_ACTOR);
    ASSERT_EQ(seen->PlaceInWorld(&here.world, &here.sectors[0], At(20.0f)), 1);
    ASSERT_EQ(away->PlaceInWorld(&there.world, &there.sectors[0], At(20.0f)), 1);
    camera.pInSector = &here.sectors[0];
    // Seven fades (whatever the ignored first integer) and a filter fill the
    // slots: the flash and the next filter find none; after a clear a flash
    // here, and one at no thing.
    EXPECT_EQ(C("effects", seen->GetGUID()), "1,2,3,4,5,6,7,8,0|0|9|10");
    EXPECT_EQ(camera.aEffects[0].durationOrColor, 500u);
    EXPECT_EQ(camera.aEffects[0].kind, SIMCAMERA_EFFECT_FLASH);
    camera.ClearAllEffects();
    EXPECT_EQ(Split(C("effects", away->GetGUID()))[2], "0");
}

TEST_F(CameraNatives, PathsNeedALiveScriptAPlainNameAndTheirFile)
{
    CodexScript* s = codexMain_CreateScript("TestEvents");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    EXPECT_EQ(C("paths", s->guid), "false|false|false");
    // On the host a remote player's path is that player's to play: the host's camera stays.
    MakeHost();
    auto* remote = New<GameActor>(THING_TYPE_PLAYER);
    netGame.aPlayers[2].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[2].pActor = remote;
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("CodexCamera");
    jmethodID play = env->GetStaticMethodID(c, "PlayPath", "(IILjava/lang/String;F)Z");
    jstring name = env->NewStringUTF("nosuchpath");
    EXPECT_TRUE(env->CallStaticBooleanMethod(c, play, static_cast<jint>(remote->GetGUID()), static_cast<jint>(s->guid),
                                             name, 1.0f));
    EXPECT_NE(camera.mode, SIMCAMERA_MODE_PATH);
    EXPECT_FALSE(env->ExceptionCheck());
    // A speed no path plays at is neither played nor sent, and the log says
    // so: a number that is not finite is refused by every native alike, one
    // that is finite but not above 0 by the path's own rule.
    for (float speed : {std::nanf(""), 0.0f, -20.0f}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(env->CallStaticBooleanMethod(c, play, static_cast<jint>(remote->GetGUID()),
                                                  static_cast<jint>(s->guid), name, speed));
        EXPECT_FALSE(env->ExceptionCheck());
        const std::string log = testing::internal::GetCapturedStderr();
        const char* want = std::isnan(speed) ? "CodexCamera.PlayPath given a number that is not finite"
                                             : "script TestEvents: path \"nosuchpath\" not played";
        EXPECT_NE(log.find(want), std::string::npos) << log;
    }
    EXPECT_NE(camera.mode, SIMCAMERA_MODE_PATH);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(c);
    netGame = NetGame{};
    remote->Delete();
    codexMain_DestroyScript(s);
}

TEST_F(CameraNatives, VolumesNamesRefusedSoundsAndALineWithoutASound)
{
    TestWorld tw(1);
    auto* speaker = New<GameActor>(THING_TYPE_ACTOR);
    ASSERT_EQ(speaker->PlaceInWorld(&tw.world, &tw.sectors[0], At(20.0f)), 1);
    speaker->pCodex = nullptr;
    CodexScript* s = codexMain_CreateScript("TestEvents");
    ASSERT_NE(s, nullptr);
    s->pThing = speaker;
    UiTextBox box;
    cuiSubtitle_pTextBox = &box;
    const std::string who = std::to_string(speaker->GetGUID());
    // 150 and -5 (unsigned) cap at 100; a line with no sound shows its text
    // in the subtitle box for its estimated time (500 ms and 350 a word) and
    // 1250 ms more, and lasts no time; no name and no speaker say nothing.
    EXPECT_EQ(C("sound", s->guid, who.c_str()), "100|100|40|100|25|||false|false|40|0|0|0|0|0|0.0|0.0|0.0");
    ASSERT_NE(box.GetItem(0), nullptr);
    EXPECT_STREQ(box.GetItem(0)->pText, "LINE_HELLO");
    EXPECT_EQ(box.GetItem(1), nullptr);
    EXPECT_EQ(cuiSubtitle_bTimed, 1);
    EXPECT_EQ(cuiSubtitle_timeLeft, 500 + 350 + 1250);
    cuiSubtitle_pTextBox = nullptr;
    cuiSubtitle_timeLeft = 0;
    cuiSubtitle_bTimed = 0;
    cuiSubtitle_bAltColour = 0;
    s->pThing = nullptr;
    codexMain_DestroyScript(s);
    gameMixer_SetMusicVolume(100);
    gameMixer_SetAmbientVolume(100);
}

TEST_F(CameraNatives, TheSampleOpeningShowsTwoShotsALineAndAFlightThenGivesControlBack)
{
    GameThing* player = nullptr;
    GameWorld* w = SampleHall(300, &player);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(player, nullptr);
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    UiTextBox subtitles;
    cuiSubtitle_pTextBox = &subtitles;
    auto last = [&box] {
        std::string text;
        for (int32_t i = 0; UiTextItem* item = box.GetItem(i); ++i) text = item->pText ? item->pText : "";
        return text;
    };
    gameChronicle.ClearAllChronicleFlags();
    // The camera reads its paths through the data tree's root.
    stdFile_Startup();
    ASSERT_EQ(stdFile_SetRoot(1, CORVANE_BINARY_DIR "/gamedata", 1), 1);
    CodexScript* s = codexMain_CreateScript("SampleHall");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    gameChronicle.aScripts[0] = s;
    gameChronicle.numScripts = 1;
    codexMessage_SendBeginScene(w, player->GetGUID());

    // The first shot frames the player alone.
    EXPECT_EQ(last(), "The doors of the hall close behind you.");
    EXPECT_EQ(camera.mode, SIMCAMERA_MODE_SHOT);
    EXPECT_EQ(camera.pTargetA, player);
    EXPECT_EQ(camera.pTargetB, nullptr);
    EXPECT_EQ(camera.shotType, 1u);
    // The second, from the other side, with the line spoken over it.
    stdClock.gameTime += 1500;
    codexMain_UpdateTimers();
    EXPECT_EQ(camera.shotType, 3u);
    EXPECT_EQ(camera.shotMirror, 1u);
    // No voice table here: the line shows its key, in the subtitle box.
    ASSERT_NE(subtitles.GetItem(0), nullptr);
    EXPECT_STREQ(subtitles.GetItem(0)->pText, "hall_intro");
    EXPECT_NE(last(), "hall_intro");
    // The flight through the hall, read from the data tree's paths.
    stdClock.gameTime += 2000;
    codexMain_UpdateTimers();
    EXPECT_EQ(camera.mode, SIMCAMERA_MODE_PATH);
    EXPECT_EQ(camera.numKeyframes, 4u);
    EXPECT_EQ(camera.pathScriptGUID, s->guid);
    // Its end hands the camera back to the player's control.
    camera.SkipPath();
    EXPECT_EQ(last(), "The hall is yours.");
    EXPECT_TRUE(camera.pfnUpdate == &SimCamera::UpdateThirdPerson);
    // Once a chronicle: a scene begun again (back from the crypt) neither
    // greets nor plays the opening nor lifts another crate.
    auto crates = [w] {
        int n = 0;
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) n += !strcmp(t->templateName, "crate");
        return n;
    };
    const int cratesBefore = crates();
    const std::string lastBefore = last();
    codexMessage_SendBeginScene(w, player->GetGUID());
    EXPECT_EQ(last(), lastBefore);
    EXPECT_EQ(crates(), cratesBefore);
    EXPECT_TRUE(camera.pfnUpdate == &SimCamera::UpdateThirdPerson);

    // A player who is not there: the opening ends at once and nothing is framed.
    gameChronicle.ClearAllChronicleFlags();
    camera.EndCutscene(0);
    camera.ForgetThing(player);
    codexMessage_SendBeginScene(w, 987654);
    EXPECT_EQ(last(), "The hall is yours.");
    EXPECT_EQ(camera.pTargetA, nullptr);

    gameChronicle.ClearAllChronicleFlags();
    gameChronicle.numScripts = 0;
    gameChronicle.aScripts[0] = nullptr;
    codexMain_DestroyScript(s);
    cuiStatusBar_pOutput = nullptr;
    cuiSubtitle_pTextBox = nullptr;
    cuiSubtitle_timeLeft = 0;
    cuiSubtitle_bTimed = 0;
    cuiSubtitle_bAltColour = 0;
    DestroyWorld(w);
    stdFile_Shutdown();
}

}  // namespace
