// The mixer over a loopback device: nothing plays on unless the test mixes,
// so the tests decide how far each sound has got.
#include "Game/Gamelib/gameMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/wavWriter.h"

namespace {

uint32_t g_now = 5000;
uint32_t FakeTime() { return g_now; }

// Sums of the absolute output of each channel over some frames.
struct Loudness {
    double left = 0, right = 0;
};

class MixerTest : public testing::Test {
protected:
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        // One short mono and one stereo sound of a constant level, a long
        // mono loop, and a stream.
        Put("Sounds/Objects/click.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(2205, 1, 16000)));
        WavWriterFormat stereo;
        stereo.channels = 2;
        Put("Sounds/Objects/wide.wav", wavWriter_Build(stereo, wavWriter_Constant(22050, 2, 16000)));
        Put("Sounds/Objects/hum.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(22050, 1, 16000)));
        Put("Sounds/Environment/song.wav", wavWriter_Build(stereo, wavWriter_Constant(44100, 2, 12000)));
        Put("Sounds/Objects/adpcm.wav", wavWriter_EncodeImaAdpcm(22050, 1, wavWriter_Sine(4410, 1, 22050, 300, 12000)));
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
        gameMixer_pGetTime = FakeTime;
        stdClock.gameTime = 1000;
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        platSound_SetLoopback(1);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        for (GameSound* s : held) gameSound_Release(s, 1);
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(tree.Write(relative, bytes)); }
    void Start() { ASSERT_EQ(gameMixer_Startup(0), 1); }
    GameSound* Sound(const char* name, int bStream = 0)
    {
        GameSound* s = gameSound_Get(name, 0, bStream);
        if (s) held.push_back(s);
        return s;
    }
    Loudness Render(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2u);
        EXPECT_EQ(platSound_RenderLoopback(gameMixer_GetDigitalDriver(), out.data(), frames), 1);
        Loudness l;
        for (uint32_t i = 0; i < frames; ++i) {
            l.left += std::abs(out[2 * i]);
            l.right += std::abs(out[2 * i + 1]);
        }
        return l;
    }
    void Frame(float seconds = 0.1f)
    {
        Matrix34 m = gameMixer_pMixer->listener;
        gameMixer_pMixer->Update(seconds, &m, nullptr);
    }
    GameMixer& M() { return *gameMixer_pMixer; }

    TestTempDir dir;
    TempDataTree tree;
    std::vector<GameSound*> held;
};

TEST_F(MixerTest, StartsWithAllChannelsAndOurProviders)
{
    Start();
    EXPECT_NE(gameMixer_GetDigitalDriver(), nullptr);
    EXPECT_EQ(M().num2dChannels, 4u);
    EXPECT_EQ(M().num3dChannels, 16u);
    EXPECT_EQ(M().numStreamChannels, 8u);
    ASSERT_NE(M().pOpenProvider, nullptr);
    EXPECT_STREQ(M().pOpenProvider->name, GAMEMIXER_DEFAULT_PROVIDER);
    EXPECT_EQ(M().numProviders, PLATSOUND_NUM_PROVIDERS);
    EXPECT_EQ(M().OpenProviderByIndex(M().numProviders), 0);
    EXPECT_EQ(gameMixer_Startup(0), 0);  // once only
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, HandlesGoStaleWhenTheirSoundStops)
{
    Start();
    GameSound* click = Sound("click");
    ASSERT_NE(click, nullptr);
    uint32_t h = 0;
    ASSERT_EQ(M().PlayLocal(click, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(h & 0xFF, 0u);
    EXPECT_EQ(h >> 8, M().generation);
    ASSERT_NE(M().GetChannel(h), nullptr);
    EXPECT_EQ(M().GetChannel(h)->rate, 22050u);
    EXPECT_TRUE(click->IsCached());
    EXPECT_EQ(click->playCount, 1);
    EXPECT_EQ(M().active2dChannels, 1u);

    // The sound plays to its end (0.1 s) and the next update frees the channel.
    Render(4000);
    Frame();
    EXPECT_EQ(M().GetChannel(h), nullptr);
    EXPECT_EQ(M().Stop(h), 0);
    EXPECT_EQ(click->playCount, 0);
    EXPECT_EQ(M().active2dChannels, 0u);

    // The same channel plays something new: the old handle still reaches nothing.
    uint32_t h2 = 0;
    ASSERT_EQ(M().PlayLocal(click, 1.0f, 0.5f, 0, &h2, -1), 1);
    EXPECT_EQ(h2 & 0xFF, h & 0xFF);
    EXPECT_EQ(M().GetChannel(h), nullptr);
    EXPECT_EQ(M().Stop(h), 0);
    EXPECT_EQ(M().Stop(h2), 1);
    EXPECT_EQ(M().Stop(GAMEMIXER_HANDLE_NONE), 0);

    // After 2^24 plays the generation wraps past 0: channel 0 never gets the
    // handle 0, which marks "nothing played yet".
    M().generation = GAMEMIXER_GENERATION_MASK;
    ASSERT_EQ(M().PlayLocal(click, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(h, 256u);
    EXPECT_EQ(M().GetChannel(0), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, ASoundPlaysAtMostThreeTimesAndFullGroupsAreStolenOnlyByHighPriority)
{
    Start();
    GameSound* hum = Sound("hum");
    GameSound* click = Sound("click");
    ASSERT_TRUE(hum && click);
    uint32_t h[5] = {};
    for (int i = 0; i < 3; ++i) {
        g_now = 1000 + i;
        ASSERT_EQ(M().PlayLocal(hum, 1.0f, 0.5f, MIXERCHANNEL_FLAG_LOOPING, &h[i], -1), 1);
    }
    g_now = 2000;
    ASSERT_EQ(M().PlayLocal(hum, 1.0f, 0.5f, MIXERCHANNEL_FLAG_LOOPING, &h[3], -1), 1);
    EXPECT_EQ(hum->playCount, 3);
    EXPECT_EQ(M().GetChannel(h[0]), nullptr);  // the oldest went
    EXPECT_NE(M().GetChannel(h[1]), nullptr);
    EXPECT_NE(M().GetChannel(h[3]), nullptr);

    // Fill the fourth 2D channel; a plain play finds none, a high-priority
    // one takes the lowest-numbered channel without that bit.
    ASSERT_EQ(M().PlayLocal(click, 1.0f, 0.5f, MIXERCHANNEL_FLAG_HIPRIORITY | MIXERCHANNEL_FLAG_LOOPING, &h[4], -1), 1);
    uint32_t extra = 0;
    EXPECT_EQ(M().PlayLocal(click, 1.0f, 0.5f, 0, &extra, -1), 0);
    const uint32_t lowest = M().a2dChannels[0].IsActive() && !(M().a2dChannels[0].flags & MIXERCHANNEL_FLAG_HIPRIORITY) ? 0 : 1;
    ASSERT_EQ(M().PlayLocal(click, 1.0f, 0.5f, MIXERCHANNEL_FLAG_HIPRIORITY, &extra, -1), 1);
    EXPECT_EQ(extra & 0xFF, lowest);
    EXPECT_EQ(M().active2dChannels, 4u);

    // Every 2D channel high priority: nothing more gets in.
    for (uint32_t i = 0; i < 4; ++i) M().a2dChannels[i].flags |= MIXERCHANNEL_FLAG_HIPRIORITY;
    EXPECT_EQ(M().PlayLocal(click, 1.0f, 0.5f, MIXERCHANNEL_FLAG_HIPRIORITY, &extra, -1), 0);

    M().StopAll();
    EXPECT_EQ(M().active2dChannels, 0u);
    EXPECT_EQ(hum->playCount, 0);
    EXPECT_EQ(click->playCount, 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, VolumePanAndEffectsVolumeReachTheOutput)
{
    Start();
    GameSound* hum = Sound("hum");
    ASSERT_NE(hum, nullptr);
    uint32_t h = 0;
    ASSERT_EQ(M().PlayLocal(hum, 1.0f, 0.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    Render(2048);
    const Loudness left = Render(4096);
    EXPECT_GT(left.left, 4 * left.right);

    M().GetChannel(h)->SetPan(1.0f);
    Frame();
    Render(2048);
    const Loudness right = Render(4096);
    EXPECT_GT(right.right, 4 * right.left);

    // The effects volume (0.75 by default) scales what is sent; music is not scaled.
    EXPECT_EQ(platSound_GetSampleVolume(M().GetChannel(h)->hSample), static_cast<int>(0.75f * 127));
    M().SetVolume(h, 0.5f);
    M().SetEffectsVolume(1.0f);
    Frame();
    EXPECT_EQ(platSound_GetSampleVolume(M().GetChannel(h)->hSample), static_cast<int>(0.5f * 127));
    Render(2048);
    const Loudness half = Render(4096);
    EXPECT_NEAR(half.right / right.right, 0.5 / 0.75, 0.08);
    M().SetVolume(h, 3.0f);  // clamped to the volume it started with
    EXPECT_FLOAT_EQ(M().GetChannel(h)->volume, 1.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, FadesRunInTheUpdateAndAFadeOutEndsTheSound)
{
    Start();
    GameSound* hum = Sound("hum");
    uint32_t h = 0;
    ASSERT_EQ(M().PlayLocal(hum, 0.8f, 0.5f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    M().SetVolume(h, 0.0f);
    ASSERT_EQ(M().FadeIn(h, 2.0f), 1);
    EXPECT_FLOAT_EQ(M().GetChannel(h)->fadeRate, 0.4f);
    Frame(1.0f);
    EXPECT_NEAR(M().GetChannel(h)->volume, 0.4f, 1e-5);
    Frame(5.0f);
    EXPECT_FLOAT_EQ(M().GetChannel(h)->volume, 0.8f);  // stops at the start volume
    EXPECT_FALSE(M().GetChannel(h)->flags & MIXERCHANNEL_FLAG_FADING);

    ASSERT_EQ(M().FadeOut(h, 1.0f), 1);
    Frame(0.5f);
    ASSERT_NE(M().GetChannel(h), nullptr);
    Frame(0.6f);
    EXPECT_EQ(M().GetChannel(h), nullptr);
    EXPECT_EQ(hum->playCount, 0);
    EXPECT_EQ(M().FadeIn(h, 1.0f), 0);
}

TEST_F(MixerTest, PositionedSoundsStartOnlyInRangeAndFollowTheirThing)
{
    Start();
    GameSound* hum = Sound("hum");
    GameSound* wide = Sound("wide");
    GameSound* song = Sound("song", 1);
    ASSERT_TRUE(hum && wide && song);
    GameThing* prop = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_NE(prop, nullptr);
    prop->matrix.pos = {100.0f, 0.0f, 0.0f};

    uint32_t h = 0;
    EXPECT_EQ(M().PlayAtPos(hum, {3000.0f, 0, 0}, 2000.0f, 100.0f, 1.0f, 0, &h, -1), 0);  // beyond its reach
    ASSERT_EQ(M().PlayAtPos(hum, {500.0f, 0, 0}, 2000.0f, 100.0f, 1.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    EXPECT_EQ(M().GetChannel(h)->type, MIXERCHANNEL_TYPE_3D);
    EXPECT_TRUE(M().GetChannel(h)->flags & MIXERCHANNEL_FLAG_LINKTOPOS);
    // The listener walks away past the maximum distance: the point sound ends.
    Matrix34 far = M().listener;
    far.pos = {4000.0f, 0.0f, 0.0f};
    M().SetListener(far);
    Frame();
    EXPECT_EQ(M().GetChannel(h), nullptr);
    M().SetListener(M().listener = Matrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});

    // A stereo sound at a thing plays on a 2D channel, fading linearly to 0
    // at (max - min) from the listener.
    ASSERT_EQ(M().PlayAtThing(wide, prop, 1100.0f, 100.0f, 1.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    GameMixerChannel* c = M().GetChannel(h);
    EXPECT_EQ(c->type, MIXERCHANNEL_TYPE_2D);
    EXPECT_TRUE(prop->flags & GAMEMIXER_THING_FLAG_SOUND);
    EXPECT_NEAR(c->volume, 0.9f, 1e-5);  // 1 - 100/1000
    prop->matrix.pos = {101.0f, 0.0f, 0.0f};  // under 2 units: not taken
    Frame();
    EXPECT_FLOAT_EQ(c->position.x, 100.0f);
    prop->matrix.pos = {600.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(c->position.x, 600.0f);
    EXPECT_NEAR(c->volume, 0.4f, 1e-5);
    prop->matrix.pos = {1050.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(c->volume, 0.0f);

    // Equal minimum and maximum distances: full within reach, silent beyond.
    M().Stop(h);
    prop->matrix.pos = {400.0f, 0.0f, 0.0f};
    ASSERT_EQ(M().PlayAtThing(wide, prop, 500.0f, 500.0f, 0.8f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    c = M().GetChannel(h);
    EXPECT_FLOAT_EQ(c->volume, 0.8f);
    prop->matrix.pos = {700.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(c->volume, 0.0f);
    prop->matrix.pos = {-450.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_FLOAT_EQ(c->volume, 0.8f);

    // Deleting the thing leaves the sound where it was.
    prop->Delete();
    ASSERT_EQ(M().GetChannel(h), c);
    EXPECT_EQ(c->pThing, nullptr);
    EXPECT_TRUE(c->flags & MIXERCHANNEL_FLAG_LINKTOPOS);
    EXPECT_FALSE(c->flags & MIXERCHANNEL_FLAG_LINKTOTHING);
    Frame();

    // A stream never plays positioned, but plays locally on a stream channel.
    EXPECT_EQ(M().PlayAtPos(song, {0, 0, 0}, 1000.0f, 10.0f, 1.0f, 0, &h, -1), 0);
    ASSERT_EQ(M().PlayLocal(song, 1.0f, 0.5f, 0, &h, -1), 1);
    EXPECT_EQ(M().GetChannel(h)->type, MIXERCHANNEL_TYPE_STREAM);
    EXPECT_EQ(M().activeStreamChannels, 1u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, ThreeDeeSoundsArePlacedAroundTheListener)
{
    Start();
    M().SetListener(Matrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
    GameSound* hum = Sound("hum");
    uint32_t h = 0;
    // The listener looks along +y with +z up: +x is to its right.
    ASSERT_EQ(M().PlayAtPos(hum, {300.0f, 0.0f, 0.0f}, 5000.0f, 200.0f, 1.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    Render(2048);
    Loudness l = Render(4096);
    EXPECT_GT(l.right, 2 * l.left);
    M().Stop(h);
    ASSERT_EQ(M().PlayAtPos(hum, {-300.0f, 0.0f, 0.0f}, 5000.0f, 200.0f, 1.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    Render(2048);
    l = Render(4096);
    EXPECT_GT(l.left, 2 * l.right);
}

TEST_F(MixerTest, StreamsAndAdpcmSamplesReallyPlay)
{
    Start();
    GameSound* song = Sound("song", 1);
    GameSound* adpcm = Sound("adpcm");
    ASSERT_TRUE(song && adpcm);
    uint32_t h = 0;
    ASSERT_EQ(M().PlayLocal(song, 1.0f, 0.5f, 0, &h, -1), 1);
    double total = 0;
    // Two seconds at 22050 Hz, serving the stream as frames would.
    for (int i = 0; i < 30; ++i) {
        const Loudness l = Render(1470);
        total += l.left + l.right;
        Frame(1.0f / 15.0f);
        if (i == 20) {
            EXPECT_NE(M().GetChannel(h), nullptr);  // still going after 1.4 s
        }
    }
    EXPECT_GT(total, 0.0);
    for (int i = 0; i < 5 && M().GetChannel(h); ++i) {
        Render(4096);
        Frame();
    }
    EXPECT_EQ(M().GetChannel(h), nullptr);
    EXPECT_EQ(M().activeStreamChannels, 0u);

    ASSERT_EQ(M().PlayLocal(adpcm, 1.0f, 0.5f, 0, &h, -1), 1);
    const Loudness l = Render(2048);
    EXPECT_GT(l.left + l.right, 0.0);
}

TEST_F(MixerTest, VoicesWaitForTheActorsLastLine)
{
    Start();
    GameSound* hum = Sound("hum");
    GameActor* actor = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    ASSERT_NE(actor, nullptr);
    actor->talkUntil = stdClock.gameTime + 500;
    uint32_t h = 0;
    EXPECT_EQ(M().PlayAtThing(hum, actor, 1000.0f, 10.0f, 1.0f, MIXERCHANNEL_FLAG_VOICE, &h, -1), 0);
    EXPECT_EQ(M().active3dChannels, 0u);
    EXPECT_EQ(hum->playCount, 0);
    stdClock.gameTime += 500;
    EXPECT_EQ(M().PlayAtThing(hum, actor, 1000.0f, 10.0f, 1.0f, MIXERCHANNEL_FLAG_VOICE, &h, -1), 1);
    // The line's talk time runs on the same clock the refusal reads.
    EXPECT_EQ(actor->talkUntil, stdClock.gameTime + hum->duration);
    EXPECT_EQ(actor->lipsyncHandle, h);
    stdClock.gameTime += hum->duration - 1;
    EXPECT_EQ(M().PlayAtThing(hum, actor, 1000.0f, 10.0f, 1.0f, MIXERCHANNEL_FLAG_VOICE, &h, -1), 0);
    actor->Delete();
    EXPECT_EQ(M().GetChannel(h)->pThing, nullptr);
}

TEST_F(MixerTest, ASampleThatPlayedThisFrameStaysInTheCache)
{
    Start();
    GameSound* hum = Sound("hum");  // 44,100 bytes
    GameSound* wide = Sound("wide");  // 88,200 bytes
    gameSound_SetCacheSize(100000);
    uint32_t h = 0, h2 = 0;
    ASSERT_EQ(M().PlayLocal(hum, 1.0f, 0.5f, MIXERCHANNEL_FLAG_LOOPING, &h, -1), 1);
    EXPECT_EQ(M().PlayLocal(wide, 1.0f, 0.5f, 0, &h2, -1), 0);  // hum played in this frame
    EXPECT_FALSE(wide->IsCached());
    M().Stop(h);
    EXPECT_EQ(M().PlayLocal(wide, 1.0f, 0.5f, 0, &h2, -1), 0);  // still this frame
    Frame();
    EXPECT_EQ(M().PlayLocal(wide, 1.0f, 0.5f, 0, &h2, -1), 1);
    EXPECT_FALSE(hum->IsCached());

    // Stopping every sound lets their samples go in the same frame.
    M().StopAll();
    ASSERT_EQ(M().PlayLocal(hum, 1.0f, 0.5f, 0, &h, -1), 1);

    // Freeing a sound that plays stops its channels first.
    for (auto it = held.begin(); it != held.end(); ++it)
        if (*it == hum) {
            held.erase(it);
            break;
        }
    gameSound_Release(hum, 1);
    EXPECT_EQ(M().GetChannel(h), nullptr);
    EXPECT_EQ(M().active2dChannels, 0u);
    gameSound_SetCacheSize(GAMESOUND_DEFAULT_CACHE_SIZE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, SettingsAreKeptOnlyWithAProviderOpen)
{
    Start();
    // The room and speaker take valid values only.
    M().SetRoomType(5);
    EXPECT_EQ(M().roomType, 5u);
    M().SetRoomType(26);
    EXPECT_EQ(M().roomType, 5u);
    M().SetSpeakerType(4);
    EXPECT_EQ(M().GetSpeakerType(), 0u);
    M().SetSpeakerType(2);
    EXPECT_EQ(M().GetSpeakerType(), 2u);
    M().SetEffectsVolume(0.5f);
    M().aProviders[1].disabled = 1;
    ASSERT_EQ(gameMixer_Shutdown(), 1);

    StdIni ini("mixer");
    EXPECT_FLOAT_EQ(ini.GetFloat("effectsVolume", 0.0f), 0.5f);
    EXPECT_EQ(ini.GetInt("speakerType", -1), 2);
    char text[128];
    ini.GetString("soundProvider", text, sizeof text, "");
    EXPECT_STREQ(text, GAMEMIXER_DEFAULT_PROVIDER);
    ini.GetString("disabledProviders", text, sizeof text, "");
    EXPECT_STREQ(text, platSound_GetProviderName(1));

    // The next start reads them back; a disabled provider does not open.
    Start();
    EXPECT_FLOAT_EQ(M().effectsVolume, 0.5f);
    EXPECT_EQ(M().aProviders[1].disabled, 1u);
    EXPECT_EQ(M().aProviders[0].disabled, 0u);
    EXPECT_EQ(M().OpenProviderByIndex(1), 0);

    // Without a provider the room is not taken and nothing is written.
    M().Close3DProvider();
    M().SetRoomType(7);
    EXPECT_EQ(M().roomType, 0u);
    M().SetEffectsVolume(0.25f);
    ASSERT_EQ(gameMixer_Shutdown(), 1);
    EXPECT_FLOAT_EQ(StdIni("mixer").GetFloat("effectsVolume", 0.0f), 0.5f);
}

TEST_F(MixerTest, WithoutSoundEveryPlayFails)
{
    ASSERT_EQ(gameMixer_Startup(1), 1);
    ASSERT_NE(gameMixer_pMixer, nullptr);
    EXPECT_EQ(gameMixer_GetDigitalDriver(), nullptr);
    GameSound* click = Sound("click");
    ASSERT_NE(click, nullptr);
    uint32_t h = 77;
    EXPECT_EQ(M().PlayLocal(click, 1.0f, 0.5f, 0, &h, -1), 0);
    EXPECT_EQ(M().PlayAtPos(click, {0, 0, 0}, 100.0f, 10.0f, 1.0f, 0, &h, -1), 0);
    EXPECT_EQ(h, 77u);
    M().SetEffectsVolume(0.1f);
    EXPECT_FLOAT_EQ(M().effectsVolume, 0.75f);
    Frame();
    for (GameSound* s : held) gameSound_Release(s, 1);
    held.clear();
    EXPECT_EQ(gameMixer_Shutdown(), 0);
    EXPECT_EQ(gameMixer_pMixer, nullptr);
    EXPECT_FALSE(dir.Read("lirenne.ini").find("mixer") != std::string::npos);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, MusicAndAmbientFollowTheirVolumesDimmingAndMuting)
{
    Start();
    GameSound* song = Sound("song", 1);
    GameSound* hum = Sound("hum");
    ASSERT_TRUE(song && hum);
    gameMixer_SetMusicLevel(0.5f);
    gameMixer_SetMusicVolume(60);
    ASSERT_EQ(gameMixer_StartMusic(song), 1);
    EXPECT_EQ(gameMixer_GetMusic(), song);
    auto music = [] { return gameMixer_pMixer->GetChannel(gameMixer_musicHandle); };
    ASSERT_NE(music(), nullptr);
    EXPECT_TRUE(music()->flags & MIXERCHANNEL_FLAG_NOEFFECTSVOLUME);
    EXPECT_FLOAT_EQ(music()->maxVolume, 1.0f);
    EXPECT_NEAR(music()->volume, 0.3f, 1e-6);
    M().SetMusicDimmed(1);
    EXPECT_NEAR(music()->volume, 0.15f, 1e-6);
    M().SetMusicMuted(1);
    EXPECT_NEAR(music()->volume, 0.15f, 1e-6);  // dimmed wins over muted
    M().SetMusicDimmed(0);
    EXPECT_FLOAT_EQ(music()->volume, 0.0f);

    // Stopped while muted: unmuting starts it again.
    M().Stop(gameMixer_musicHandle);
    M().SetMusicMuted(0);
    ASSERT_NE(music(), nullptr);
    EXPECT_NEAR(music()->volume, 0.3f, 1e-6);

    // A script volume reads back as set, however often it is dimmed and muted.
    gameMixer_SetMusicVolume(29);
    for (int i = 0; i < 5; ++i) {
        M().SetMusicDimmed(1);
        M().SetMusicMuted(1);
        M().SetMusicDimmed(0);
        M().SetMusicMuted(0);
    }
    EXPECT_EQ(gameMixer_GetMusicVolume(), 29);
    gameMixer_SetMusicVolume(150);
    EXPECT_EQ(gameMixer_GetMusicVolume(), 100);

    // Ambient: not clamped as stored, held to 1.0 on its channel.
    gameMixer_SetAmbientVolume(150);
    EXPECT_EQ(gameMixer_GetAmbientVolume(), 150);
    ASSERT_EQ(gameMixer_StartAmbient(hum), 1);
    GameMixerChannel* amb = M().GetChannel(gameMixer_ambientHandle);
    ASSERT_NE(amb, nullptr);
    EXPECT_FLOAT_EQ(amb->volume, 1.0f);
    EXPECT_FALSE(amb->flags & MIXERCHANNEL_FLAG_NOEFFECTSVOLUME);
    gameMixer_StopAmbient();
    gameMixer_StopMusic();
    EXPECT_EQ(gameMixer_GetAmbient(), nullptr);
    EXPECT_EQ(gameMixer_GetMusic(), nullptr);
    EXPECT_EQ(M().active2dChannels + M().activeStreamChannels, 0u);
    gameMixer_SetMusicLevel(0.75f);
    gameMixer_SetMusicVolume(100);
    gameMixer_SetAmbientVolume(25);
}

TEST_F(MixerTest, SectorSoundsFadeAcrossSectorsAndPointSoundsStartInTheirOwn)
{
    Start();
    GameSound* hum = Sound("hum");
    GameSound* wide = Sound("wide");
    ASSERT_TRUE(hum && wide);
    GameSector a{}, b{};
    GameSectorSound shared{hum, 0.8f, 0.5f, 0, 0};
    GameSectorSound onlyA{wide, 1.0f, 0.5f, 0, 0};
    GamePointSound point{hum, 1.0f, 0.5f, 0, {100.0f, 0.0f, 0.0f}, 10.0f, 500.0f, 0};
    GameSound* click = Sound("click");
    ASSERT_NE(click, nullptr);
    GameSectorSound silent{click, 0.0f, 0.5f, 0, 0};
    a.AddSectorSound(&shared);
    a.AddSectorSound(&onlyA);
    a.AddSectorSound(&silent);
    b.AddSectorSound(&shared);
    a.AddPointSound(&point);
    const Matrix34 m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    // Standing in B: the point sound of A is in range but not started.
    M().Update(0.1f, &m, &b);
    EXPECT_EQ(M().GetChannel(point.handle), nullptr);
    GameMixerChannel* s = M().GetChannel(shared.handle);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags & MIXERCHANNEL_FLAG_LOCAL);
    EXPECT_TRUE(s->flags & MIXERCHANNEL_FLAG_LOOPING);
    EXPECT_NEAR(s->volume, 0.08f, 1e-5);  // fading in at 0.8 a second
    const uint32_t sharedHandle = shared.handle;

    // Into A: the shared sound goes on, A's own starts, and so does the point sound.
    M().Update(0.5f, &m, &a);
    EXPECT_EQ(shared.handle, sharedHandle);
    EXPECT_NE(M().GetChannel(onlyA.handle), nullptr);
    EXPECT_NE(M().GetChannel(point.handle), nullptr);
    M().Update(1.0f, &m, &a);
    EXPECT_FLOAT_EQ(M().GetChannel(shared.handle)->volume, 0.8f);
    EXPECT_FLOAT_EQ(M().GetChannel(onlyA.handle)->volume, 1.0f);

    // Back to B: A's sound dies away within a second, the shared one stays.
    M().Update(0.5f, &m, &b);
    ASSERT_NE(M().GetChannel(onlyA.handle), nullptr);
    EXPECT_NEAR(M().GetChannel(onlyA.handle)->volume, 0.5f, 1e-5);
    M().Update(0.6f, &m, &b);
    EXPECT_EQ(M().GetChannel(onlyA.handle), nullptr);
    // A sector sound of volume 0 ends as well and gives its channel back.
    EXPECT_EQ(M().GetChannel(silent.handle), nullptr);
    EXPECT_EQ(M().GetChannel(shared.handle)->handle, sharedHandle);
    EXPECT_NE(M().GetChannel(point.handle), nullptr);  // plays on while in range

    M().StopAll();
    a.Destroy();
    b.Destroy();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MixerTest, MusicAndAmbientHoldTheirSoundsAndAShutdownForgetsThem)
{
    Start();
    GameSound* song = gameSound_Get("song", 0, 1);
    GameSound* hum = gameSound_Get("hum", 0, 0);
    GameSound* wide = gameSound_Get("wide", 0, 0);
    ASSERT_TRUE(song && hum && wide);
    const uint32_t sounds = gameSound_GetNumSounds();
    ASSERT_EQ(gameMixer_StartMusic(song), 1);
    ASSERT_EQ(gameMixer_StartAmbient(hum), 1);
    EXPECT_EQ(song->loadCount, 2);
    EXPECT_EQ(hum->loadCount, 2);

    // Its user lets go of the music: it stays, and unmuting after it stopped
    // under a movie starts the same sound again.
    gameSound_Release(song, 1);
    EXPECT_EQ(gameSound_GetNumSounds(), sounds);
    M().SetMusicMuted(1);
    M().Stop(gameMixer_musicHandle);
    M().SetMusicMuted(0);
    ASSERT_NE(M().GetChannel(gameMixer_musicHandle), nullptr);
    EXPECT_EQ(M().GetChannel(gameMixer_musicHandle)->pSound, song);
    EXPECT_EQ(song->loadCount, 1);
    // Stopped for good, the stream goes with its last hold.
    gameMixer_StopMusic();
    EXPECT_EQ(gameSound_GetNumSounds(), sounds - 1);

    // A new ambient gives the old one back.
    ASSERT_EQ(gameMixer_StartAmbient(wide), 1);
    EXPECT_EQ(hum->loadCount, 1);
    EXPECT_EQ(wide->loadCount, 2);
    ASSERT_EQ(gameMixer_StartAmbient(wide), 1);  // the same sound again keeps one hold
    EXPECT_EQ(wide->loadCount, 2);
    gameSound_Release(hum, 1);

    // A shutdown with music and ambient playing forgets both, and the next
    // start-up begins as the first.
    song = gameSound_Get("song", 0, 1);
    ASSERT_EQ(gameMixer_StartMusic(song), 1);
    gameSound_Release(song, 1);
    gameSound_Release(wide, 1);
    gameMixer_SetMusicVolume(40);
    gameMixer_SetAmbientVolume(90);
    Frame();
    ASSERT_EQ(gameMixer_Shutdown(), 1);
    EXPECT_EQ(gameMixer_GetMusic(), nullptr);
    EXPECT_EQ(gameMixer_GetAmbient(), nullptr);
    EXPECT_EQ(gameMixer_musicHandle, 0u);
    EXPECT_EQ(gameMixer_ambientHandle, 0u);
    EXPECT_EQ(gameMixer_GetMusicVolume(), 100);
    EXPECT_EQ(gameMixer_GetAmbientVolume(), 25);
    Start();
    M().SetMusicMuted(1);
    M().SetMusicMuted(0);
    EXPECT_EQ(M().activeStreamChannels + M().active2dChannels, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A sample cached before a start's first update is kept as one played in
// that frame: another that needs its room is refused. A start after a
// shutdown keeps it so as the first start does, the frames of the last run
// forgotten.
TEST_F(MixerTest, ASampleCachedBeforeTheFirstUpdateIsKeptAfterAShutdownAsAtTheFirstStart)
{
    for (const char* start : {"the first start", "a start after a shutdown"}) {
        Start();
        // Room for the hum (44,100 bytes) or the wide sound (88,200), not both.
        gameSound_SetCacheSize(100000);
        GameSound* hum = gameSound_Get("hum", 1, 0);
        GameSound* wide = gameSound_Get("wide", 0, 0);
        ASSERT_TRUE(hum && wide) << start;
        ASSERT_TRUE(hum->IsCached()) << start;
        EXPECT_EQ(gameSound_Cache(wide), 0) << start;
        EXPECT_TRUE(hum->IsCached()) << start << ": the just-cached hum was put out";
        gameSound_Release(hum, 1);
        gameSound_Release(wide, 1);
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_EQ(gameMixer_Shutdown(), 1);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
