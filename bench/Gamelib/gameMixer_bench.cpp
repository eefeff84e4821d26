// The mixer's update of 28 moving channels (16 mono sounds on the 3D
// channels and 4 stereo ones on the 2D channels, each at a thing that moves
// every frame, and 8 streams whose pan swings, with the listener turning)
// against the mix
// of the same frame's samples by the sound library itself, on a loopback
// device so that nothing is played. The counter is the update's time over
// the mix's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "benchRatio.h"
#include "platform/platSound.h"
#include "support/tempDataTree.h"
#include "support/wavWriter.h"

namespace {

constexpr float FRAME_SECONDS = 1.0f / 30.0f;
constexpr uint32_t FRAME_SAMPLES = 1470;  // a thirtieth of a second at 44.1 kHz

// Kept outside MovingMix, so this clock runs on when the benchmark function is entered again with
// a new mix, while t starts again from 0.
uint32_t g_now = 5000;
uint32_t FakeTime() { return g_now; }

struct MovingMix {
    TempDataTree tree;
    std::vector<GameSound*> sounds;
    std::vector<GameThing*> things;
    std::vector<uint32_t> streams;
    // Two values for each sample asked of the render, 1470 * 2 = 2940 in all, so it must grow with
    // FRAME_SAMPLES.
    std::vector<int16_t> out = std::vector<int16_t>(FRAME_SAMPLES * 2u);
    Matrix34 listener{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    float t = 0;
    // Stays false when the mixer does not start or a sound fails to play; the benchmark must check
    // it before running frames.
    bool ok = false;

    MovingMix()
    {
        StdIni::SetFilePath(tree.Abs("lirenne.ini").c_str());
        WavWriterFormat mono, stereo;
        stereo.channels = 2;
        // Distinct sounds: one sound plays at most three times at once.
        for (int i = 0; i < 16; ++i)
            tree.Write("Sounds/Objects/hum" + std::to_string(i) + ".wav",
                       wavWriter_Build(mono, wavWriter_Sine(22050, 1, 22050, 200.0f + 25.0f * static_cast<float>(i), 9000)));
        for (int i = 0; i < 4; ++i)
            tree.Write("Sounds/Objects/wide" + std::to_string(i) + ".wav",
                       wavWriter_Build(stereo, wavWriter_Sine(22050, 2, 22050, 330.0f + 30.0f * static_cast<float>(i), 9000)));
        for (int i = 0; i < 8; ++i)
            tree.Write("Sounds/Environment/stream" + std::to_string(i) + ".wav",
                       wavWriter_Build(stereo, wavWriter_Sine(44100, 2, 22050, 150.0f + 20.0f * static_cast<float>(i), 6000)));
        stdFile_Startup();
        stdFile_SetRoot(1, tree.Path().c_str(), 1);
        gameMixer_pGetTime = FakeTime;
        stdClock.gameTime = 1000;
        gameutilTemplate_Startup();
        gameThing_Startup();
        // Set before gameMixer_Startup, so that the mixer starts on the loopback device.
        platSound_SetLoopback(1);
        // Returning here still leaves a constructed object, so the destructor runs and undoes the
        // startups above.
        if (gameMixer_Startup(0) != 1) return;
        GameMixer& m = *gameMixer_pMixer;
        auto play = [&](const char* name, int bStream) {
            GameSound* s = gameSound_Get(name, 0, bStream);
            if (!s) return false;
            // Recorded before anything is played, so the destructor releases the sound even when
            // the play call below fails.
            sounds.push_back(s);
            uint32_t h = 0;
            if (bStream) {
                if (m.PlayLocal(s, 0.8f, 0.5f, MIXERCHANNEL_FLAG_LOOPING, &h, -1) != 1) return false;
                // Only streams keep their handle, as UpdateFrame needs it to swing their pan; the
                // other sounds are moved through their things.
                streams.push_back(h);
                return true;
            }
            GameThing* thing = gameThing_CreateByType(THING_TYPE_PROP);
            if (!thing) return false;
            things.push_back(thing);
            // Placed before the sound starts, with the index UpdateFrame will use for it, so the
            // thing begins on its own circle.
            Place(thing, things.size() - 1);
            return m.PlayAtThing(s, thing, 4000.0f, 100.0f, 1.0f, MIXERCHANNEL_FLAG_LOOPING, &h, -1) == 1;
        };
        ok = true;
        // Once one play fails, the && keeps the remaining calls in all three loops from being
        // made.
        for (int i = 0; i < 16; ++i) ok = ok && play(("hum" + std::to_string(i)).c_str(), 0);
        for (int i = 0; i < 4; ++i) ok = ok && play(("wide" + std::to_string(i)).c_str(), 0);
        for (int i = 0; i < 8; ++i) ok = ok && play(("stream" + std::to_string(i)).c_str(), 1);
    }
    ~MovingMix()
    {
        // Takes down in the reverse of the constructor's order: sounds are released while the
        // mixer is up, and things are deleted after the mixer has gone but before the thing system
        // shuts down.
        for (GameSound* s : sounds) gameSound_Release(s, 1);
        gameMixer_Shutdown();
        for (GameThing* thing : things) thing->Delete();
        platSound_SetLoopback(0);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    // Each thing circles the listener at its own radius and speed.
    void Place(GameThing* thing, size_t i)
    {
        // Thing 0 circles at 150 units and 0.5 radians a second, thing 19 at 150 + 760 = 910 and
        // 2.4. Adding i to the angle spreads their starting points.
        const float r = 150.0f + 40.0f * static_cast<float>(i);
        const float a = t * (0.5f + 0.1f * static_cast<float>(i)) + static_cast<float>(i);
        thing->matrix.pos = {r * std::cos(a), r * std::sin(a), 10.0f * std::sin(t + static_cast<float>(i))};
    }
    void UpdateFrame()
    {
        t += FRAME_SECONDS;
        // Whole milliseconds, so this clock falls a third of a millisecond behind t each frame.
        g_now += 33;
        for (size_t i = 0; i < things.size(); ++i) Place(things[i], i);
        for (size_t i = 0; i < streams.size(); ++i)
            if (GameMixerChannel* c = gameMixer_pMixer->GetChannel(streams[i]))
                c->SetPan(0.5f + 0.5f * std::sin(t * (1.0f + 0.2f * static_cast<float>(i))));
        const float yaw = t * 0.7f;
        // x and y stay unit length and at right angles, turning about z once in about nine
        // seconds; z and the position never change.
        listener.x = {std::cos(yaw), std::sin(yaw), 0};
        listener.y = {-std::sin(yaw), std::cos(yaw), 0};
        gameMixer_pMixer->Update(FRAME_SECONDS, &listener, nullptr);
    }
    void MixFrame() { platSound_RenderLoopback(gameMixer_GetDigitalDriver(), out.data(), FRAME_SAMPLES); }
    uint32_t Playing() const
    {
        uint32_t n = 0;
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels) n += c.IsActive() ? 1u : 0u;
        return n;
    }
};

void BM_MixerUpdateOverMixRatio(benchmark::State& state)
{
    // Built outside the measured calls, so writing the sound files and starting the systems do not
    // count.
    MovingMix mix;
    if (!mix.ok) {
        state.SkipWithError("no loopback sound device or the sounds did not start");
        return;
    }
    benchRatio_Run(state, "update_over_mix", [&] { mix.UpdateFrame(); }, [&] { mix.MixFrame(); });
    // Should read 28; a lower figure means some channels had stopped and the ratio covers less
    // work.
    state.counters["channels"] = static_cast<double>(mix.Playing());
}
BENCHMARK(BM_MixerUpdateOverMixRatio);

}  // namespace
