// Lip-sync through the mixer: an actor speaking a sound with a KLP track has
// its mouth bone turned by the blend of the two shapes around the play
// position, also when it speaks a line of a conversation.

#include "Game/Gamelib/gameLipsync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/Sim/simControl.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/kadWriter.h"
#include "support/kamWriter.h"
#include "support/kcoWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/kotWriter.h"
#include "support/kvoWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/tgaWriter.h"
#include "support/wavWriter.h"
#include "base/stdString.h"

namespace {

// The mixer's clock, in milliseconds. It is separate from stdClock.gameTime: this one decides how
// far a sound has got, the other when a talk is over.
uint32_t g_now = 5000;
uint32_t FakeTime() { return g_now; }

// Sets up a "guard" actor's data, with one mouth bone, and a mixer on a loopback device under a
// fake clock. Tests store their actor and sound in the members, and TearDown frees whatever is
// still there.
class LipsyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The mixer writes its settings when it shuts down, so the file is pointed into the
        // temporary directory first and reset only at the end of TearDown.
        StdIni::SetFilePath(dir.File("lip.ini").c_str());
        stdFile_Startup();
        // One second of sound whose track is shorter: shapes a, c, b.
        tree.Write("Sounds/Voice/hello.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(22050, 1, 8000)));
        tree.WriteText("Sounds/Voice/hello.klp", klpWriter_Build("acb"));
        tree.Write("Sounds/Voice/one.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(11025, 1, 8000)));
        tree.WriteText("Sounds/Voice/one.klp", klpWriter_Build("a"));
        tree.Write("3D/Models/guard.kod", kodWriter_Write(kodWriter_MakeStrip()));
        KmsWriter m;
        // Each shape turns the bone about an axis of its own: a is pitch, b is yaw and c is roll.
        // A component of the result therefore shows the weight of one shape alone.
        m.Mouth('a', 0, 1, 0, 0).Mouth('b', 0, 0, 1, 0).Mouth('c', 0, 0, 0, 1);
        m.Motion("talk", "talking").Motion("stand", "standing");
        for (const char* anim : {"talking", "standing"}) {
            KadAnimation a;
            a.duration = 20.0f;
            tree.Write(std::string("3D/Anims/") + anim + ".kad", kadWriter_Write(a));
        }
        // The shell a talker flashes with; the tests look for it by this name.
        tree.WriteText("Materials/shellSprite_white.kam", KamWriter().Keyword("pass", "0 white.tga rgb").Text());
        tree.Write("Materials/white.tga", tgaWriter_Write(tgaWriter_MakeImage(4, 4, 0xFFFFFFFFu)));
        tree.WriteText("3D/Motions/guard.kms", m.text);
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
        // The clock and the loopback device are both chosen before gameMixer_Startup, so the mixer
        // runs on them from its start.
        gameMixer_pGetTime = FakeTime;
        platSound_SetLoopback(1);
        renderMaterial_Startup();
        ASSERT_EQ(renderKeyframe_Startup(), 1);
        ASSERT_EQ(renderModel_Startup(), 1);
        ASSERT_EQ(gameMotion_Startup(), 1);
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        KotWriter w;
        KotTemplate& t = w.Add("guard");
        // Type 0 makes the thing an actor, which the tests rely on when they cast the created
        // thing to GameActor.
        for (auto [k, v] : {std::pair{"type", "0"}, {"model", "guard.kod"}, {"motionset", "guard"}})
            t.modifiers.push_back(kotWriter_Make(k, v));
        std::vector<uint8_t> b = w.Build();
        ASSERT_NE(gameutilTemplate_LoadBuffer("lip", b.data(), b.size()), nullptr);
        stdClock.gameTime = 1000;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The actor and the sound go while the mixer and the thing system are still up. A test
        // that gives either away must null the member, or it would be freed twice here.
        if (actor) actor->Delete();
        if (sound) gameSound_Release(sound, 1);
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        gameMotion_Shutdown();
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    // Moves the mixer clock to ms after start, runs one lip-sync update and returns the mouth
    // bone's rotation. The caller must have set actor and start. If the update leaves the mouth
    // alone, the rotation of the previous call comes back.
    Angles3 MouthAt(uint32_t ms)
    {
        g_now = start + ms;
        ++renderMain_frameNum;  // a new frame: the pose is evaluated afresh
        gameLipsync_Update(actor);
        return actor->pRenderModel->pMixer->aCurRotation[0];
    }

    TestTempDir dir;
    TempDataTree tree;
    GameActor* actor = nullptr;
    GameSound* sound = nullptr;
    // The value of g_now when the sound began; MouthAt counts from it.
    uint32_t start = 0;
};

TEST_F(LipsyncTest, TheMouthFollowsTheTrackUntilTheLineEnds)
{
    actor = static_cast<GameActor*>(gameThing_CreateByName("guard", 0));
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->pMotionSet, nullptr);
    sound = gameSound_Get("hello", 0, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->numLipFrames, 3u);
    uint32_t h = GAMEMIXER_HANDLE_NONE;
    start = g_now;
    // A local play knows no actor, so the lip-sync is started by hand with the handle it gave.
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(sound, 1.0f, 0.5f, 0, &h, -1), 1);
    actor->StartLipsync(h, sound);
    EXPECT_EQ(actor->talkUntil, 1000u + sound->duration);

    // 50 ms is frame 1.5: halfway from c to b, each shape adding a + b = twice its vector.
    Angles3 r = MouthAt(50);
    EXPECT_FLOAT_EQ(r.pitch, 0.0f);
    EXPECT_FLOAT_EQ(r.roll, 1.0f);
    EXPECT_FLOAT_EQ(r.yaw, 1.0f);
    // Past the track's end the last two shapes hold; here exactly on frame 30.
    r = MouthAt(1000);
    EXPECT_FLOAT_EQ(r.roll, 0.0f);
    EXPECT_FLOAT_EQ(r.yaw, 2.0f);
    // Both start at 9 so that a call that wrote nothing would be noticed.
    uint32_t s1 = 9, s2 = 9;
    EXPECT_FLOAT_EQ(gameLipsync_GetShapes(h, &s1, &s2), 0.0f);
    EXPECT_EQ(s1, 2u);
    EXPECT_EQ(s2, 1u);
    // Without a playing sound the answer is -1, which no blend between 0 and 1 can be mistaken
    // for.
    EXPECT_EQ(gameLipsync_GetShapes(GAMEMIXER_HANDLE_NONE, &s1, &s2), -1.0f);

    // Once the talk time is over the mouth is left alone (at 60 ms it would
    // be 0.2 of c and 0.8 of b).
    stdClock.gameTime = actor->talkUntil;
    r = MouthAt(60);
    EXPECT_FLOAT_EQ(r.roll, 0.0f);
    EXPECT_FLOAT_EQ(r.yaw, 2.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(LipsyncTest, AOneShapeTrackHoldsItsShapeOnHandlesOfAnyGeneration)
{
    actor = static_cast<GameActor*>(gameThing_CreateByName("guard", 0));
    ASSERT_NE(actor, nullptr);
    sound = gameSound_Get("one", 0, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->numLipFrames, 1u);
    // Handles from here on have their top bit set.
    gameMixer_pMixer->generation = 0x800000;
    uint32_t h = GAMEMIXER_HANDLE_NONE;
    start = g_now;
    ASSERT_EQ(gameMixer_pMixer->PlayLocal(sound, 1.0f, 0.5f, 0, &h, -1), 1);
    ASSERT_GE(h, 0x80000000u);
    actor->StartLipsync(h, sound);
    EXPECT_EQ(actor->lipsyncHandle, h);
    // The one shape is both ends of the blend: a + b of "a" in full.
    for (uint32_t ms : {0u, 50u, 400u}) {
        const Angles3 r = MouthAt(ms);
        EXPECT_FLOAT_EQ(r.pitch, 2.0f) << ms;
        EXPECT_FLOAT_EQ(r.yaw, 0.0f) << ms;
        EXPECT_FLOAT_EQ(r.roll, 0.0f) << ms;
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Needs sox, ffmpeg and a POSIX shell; if a command fails, the test fails with it.
TEST_F(LipsyncTest, AdpcmAndMp3LinesFromOrdinaryToolsMoveTheMouthToTheirEnd)
{
    // 1.5 s of IMA ADPCM from sox and of MP3 from ffmpeg, each with a track
    // of two shapes.
    const std::string cd = "cd '" + tree.Path() + "' && ";
    ASSERT_EQ(std::system((cd + "sox -n -r 22050 -c 1 -e ima-adpcm Sounds/Voice/ima.wav synth 1.5 sine 300 "
                                "> /dev/null 2>&1").c_str()),
              0);
    ASSERT_TRUE(tree.MakeDir("Sounds/Music"));
    ASSERT_EQ(std::system((cd + "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=300:sample_rate=22050:duration=1.5 "
                                "-ac 1 -c:a libmp3lame -b:a 64k Sounds/Music/mp3line.mp3 > /dev/null 2>&1").c_str()),
              0);
    tree.WriteText("Sounds/Voice/ima.klp", klpWriter_Build("ab"));
    tree.WriteText("Sounds/Music/mp3line.klp", klpWriter_Build("ab"));
    // The root is set again because these files were written after SetUp had set it.
    stdFile_SetRoot(1, tree.Path().c_str(), 1);
    actor = static_cast<GameActor*>(gameThing_CreateByName("guard", 0));
    ASSERT_NE(actor, nullptr);
    for (const char* name : {"ima", "mp3line"}) {
        sound = gameSound_Get(name, 0, 0);
        ASSERT_NE(sound, nullptr) << name;
        ASSERT_EQ(sound->numLipFrames, 2u) << name;
        // An actor refuses a new voice line until its last one is over. The clock is turned back
        // for the second sound, so the talk time of the first has to be cleared as well.
        stdClock.gameTime = 1000;
        actor->talkUntil = 0;
        uint32_t h = GAMEMIXER_HANDLE_NONE;
        start = g_now;
        // A voice played at an actor starts its talk and lip-sync by itself; StartLipsync is not
        // called here.
        ASSERT_EQ(gameMixer_pMixer->PlayAtThing(sound, actor, 1000.0f, 10.0f, 1.0f, MIXERCHANNEL_FLAG_VOICE, &h, -1), 1)
            << name;
        // At least, not exactly: an encoder may pad the sound beyond 1.5 s.
        EXPECT_GE(actor->talkUntil, 1000u + 1500u) << name;
        // Near its end the mouth still moves; after it, it is left alone.
        stdClock.gameTime = 1000 + 1450;
        Angles3 r = MouthAt(1450);
        // The a and b weights together add up to 2, whatever the blend, so a sum over 0.5 shows
        // that the mouth was set at all.
        EXPECT_GT(r.pitch + r.roll + r.yaw, 0.5f) << name;
        // Cleared by hand, so anything an update wrote after the end would show up as a value
        // other than 0.
        actor->pRenderModel->pMixer->aCurRotation[0] = {};
        stdClock.gameTime = actor->talkUntil;
        r = MouthAt(1600);
        EXPECT_FLOAT_EQ(r.pitch + r.roll + r.yaw, 0.0f) << name;
        // Stopped and released within the loop, then nulled, so that TearDown does not release the
        // last sound again.
        gameMixer_pMixer->Stop(h);
        gameSound_Release(sound, 1);
        sound = nullptr;
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(LipsyncTest, ATalkPlaysItsMotionFlashesTheShellAndEndsInTheStance)
{
    actor = static_cast<GameActor*>(gameThing_CreateByName("guard", 0));
    ASSERT_NE(actor, nullptr);
    RenderModelInstance* model = actor->pRenderModel;
    ASSERT_TRUE(model && model->pMixer);
    // The tracks are looked up in the actor's own motion set, so the checks below compare the very
    // animations that the mixer should be playing.
    const GameMotionSet* set = actor->pMotionSet;
    const RenderKeyframe* talk = set->aMotions[set->FindMotion(GAMEMOTION_TALK, 0)].pTrack;
    const RenderKeyframe* stand = set->aMotions[set->FindMotion(33, 0)].pTrack;

    actor->StartTalk(2000);
    EXPECT_TRUE(actor->actorState & ACTOR_STATE_TALKING);
    // Game time 1000 plus the 2000 ms asked for.
    EXPECT_EQ(actor->talkUntil, 3000u);
    EXPECT_EQ(model->pMixer->base.pAnim, talk);
    EXPECT_FLOAT_EQ(model->pMixer->base.rate, 30.0f);
    ASSERT_NE(model->pShellMaterial, nullptr);
    EXPECT_STREQ(model->pShellMaterial->name, "shellSprite_white");
    EXPECT_TRUE(model->flags & RENDERINSTANCE_SHELLFADE);

    actor->EndTalk();
    EXPECT_FALSE(actor->actorState & ACTOR_STATE_TALKING);
    EXPECT_EQ(actor->talkUntil, 0u);
    EXPECT_EQ(model->pMixer->base.pAnim, stand);

    // A shell of its own that does not give way is kept.
    model->EndShell();
    model->flags |= RENDERINSTANCE_SHELL;
    actor->StartTalk(500);
    EXPECT_EQ(model->pShellMaterial, nullptr);
    EXPECT_TRUE(actor->actorState & ACTOR_STATE_TALKING);
    actor->EndTalk();
    // The flag was set by hand without a material, so it is taken off again before the model is
    // deleted.
    model->flags &= ~RENDERINSTANCE_SHELL;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(LipsyncTest, AConversationsSpeakerMovesItsMouthWithItsVoiceUntilTheLineEnds)
{
    // The conversation line names the key "greet", the voice file maps that to the sound "hello",
    // and so the track a, c, b drives the mouth once more.
    tree.WriteText("Strings/lip.kvo", KvoWriter().Voice("greet", "hello", "Hello there.").text);
    KcoWriter k;
    k.Conversation("lip").Event("start").Line("greet", "guard", 8);
    tree.WriteText("Conversations/lip.kco", k.text);
    stdFile_SetRoot(1, tree.Path().c_str(), 1);
    ASSERT_EQ(gameVoice_Startup(), 1);
    ASSERT_EQ(gameVoice_LoadFile("lip"), 1);
    ASSERT_EQ(rpgConversation_Startup(), 1);
    rpgConversation_Open();
    ASSERT_EQ(rpgCastList_Startup(), 1);
    {
        // The world lives only in this block: its actors are gone before the conversation, cast
        // and voice systems shut down.
        TestWorld tw{1};
        GameActor* speaker = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find("guard"), &tw.world, &tw.sectors[0], At(50.0f)));
        GameActor* listener = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find("guard"), &tw.world, &tw.sectors[0], At(70.0f)));
        ASSERT_TRUE(speaker && listener);
        actor = speaker;   // the fixture reads this one's mouth
        // The cast name is given before the cast list opens on this world, so that the line's
        // speaker "guard" can be matched to this actor.
        speaker->pCastName = "guard";
        stdString_Copy(speaker->castId, sizeof speaker->castId, "guard");
        ASSERT_EQ(rpgCastList_Open(&tw.world), 1);
        RpgConversation* c = rpgConversation_FindOrLoad("lip", "lip");
        ASSERT_NE(c, nullptr);
        start = g_now;
        ASSERT_EQ(rpgConversation_Execute(listener->GetGUID(), 0, c, 0, nullptr, 0), 1);
        // The first update after Execute speaks the line, at game time 1010. The talk therefore
        // ends at 2010 and the next step falls due at 2510.
        stdClock.gameTime += 10;
        rpgConversation_Update();
        RpgConversationInstance* r = rpgConversation_pCurrent;
        ASSERT_NE(r, nullptr);
        const uint32_t h = r->voices[0].channel;
        ASSERT_NE(h, GAMEMIXER_HANDLE_NONE);
        EXPECT_EQ(gameMixer_pMixer->GetChannel(h)->volume, 1.0f);   // flag 8: the full volume
        EXPECT_EQ(speaker->lipsyncHandle, h);
        EXPECT_EQ(speaker->talkUntil, stdClock.gameTime + 1000);
        EXPECT_EQ(r->speakerGUID, speaker->GetGUID());
        EXPECT_EQ(r->nextStepMs, stdClock.gameTime + 1500);   // the sound's second and half a second after
        EXPECT_NE(listener->actorState & ACTOR_STATE_BLOCKED, 0u);
        // g_now has not moved since start was taken, so 50 ms is again frame 1.5 and gives the
        // same half-and-half blend.
        const Angles3 mouth = MouthAt(50);
        EXPECT_FLOAT_EQ(mouth.roll, 1.0f);
        EXPECT_FLOAT_EQ(mouth.yaw, 1.0f);
        // The section's last line ends the conversation; its voice stops and
        // everybody is free to act again.
        stdClock.gameTime += 1500;
        rpgConversation_Update();
        EXPECT_EQ(rpgConversation_pCurrent, nullptr);
        EXPECT_EQ(gameMixer_pMixer->GetChannel(h), nullptr);
        EXPECT_EQ(listener->actorState & ACTOR_STATE_BLOCKED, 0u);
        EXPECT_EQ(speaker->actorState & ACTOR_STATE_BLOCKED, 0u);
        // Left set, this pointer would make TearDown delete an actor that the world had already
        // deleted.
        actor = nullptr;   // the world deletes both
        rpgCastList_Close();
    }
    rpgConversation_Shutdown();
    rpgCastList_Shutdown();
    gameVoice_Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

// The character the player takes up flashes white once, as a talker does.
TEST_F(LipsyncTest, TakingControlOfAnActorFlashesItsWhiteShell)
{
    actor = static_cast<GameActor*>(gameThing_CreateByName("guard", 0));
    ASSERT_NE(actor, nullptr);
    RenderModelInstance* model = actor->pRenderModel;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->pShellMaterial, nullptr);
    // No talk is started here: taking control is enough to set the shell. The bounce-once flag
    // checked below goes with the single flash.
    SetCurrentControl(actor);
    ASSERT_NE(model->pShellMaterial, nullptr);
    EXPECT_STREQ(model->pShellMaterial->name, "shellSprite_white");
    EXPECT_TRUE(model->flags & RENDERINSTANCE_SHELLFADE);
    EXPECT_TRUE(model->flags & RENDERINSTANCE_BOUNCEONCE);
    // Control is given up before TearDown deletes the actor, so it does not stay with a deleted
    // thing.
    SetCurrentControl(nullptr);
}
