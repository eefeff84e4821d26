// The options file ("lirenne.ini") as the game reads it at start: the
// renderer's options and its custom preset, the game options, the mixer's
// volumes, speakers and providers, and the network sections of the transport
// and the local-network lobby. Whatever the file holds, every value read is
// one the program can start with: floats finite and within their ranges, the
// detail level a preset, counts within their tables, texts terminated.
//
// The profile reader opens its file by path, so the input is written to a
// file of this process's own: in memory (/dev/shm) where the system has it,
// else in the current folder. A new file each time: a file cut short and
// written again is flushed to the disk on close, which took most of each
// input's time.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Net/netLobby.h"
#include "Render/renderOptions.h"
#include "base/stdIni.h"
#include "fuzzTarget.h"
#include "platform/platLan.h"

namespace {

std::string g_path;

void RemoveFile() { std::remove(g_path.c_str()); }

bool Terminated(const char* p, size_t size) { return std::memchr(p, 0, size) != nullptr; }

void CheckPreset(const RenderPreset& p)
{
    FUZZ_CHECK(std::isfinite(p.modelLODScale) && std::isfinite(p.modelLODMinDist));
    FUZZ_CHECK(std::isfinite(p.modelLODMin) && std::isfinite(p.modelLODMax));
    FUZZ_CHECK(std::isfinite(p.shadowDetail) && std::isfinite(p.shadowHeight));
    FUZZ_CHECK(std::isfinite(p.shadowMaxDist) && std::isfinite(p.shadowFullDist));
    FUZZ_CHECK(p.particleLOD >= 0.0f && p.particleLOD <= 1.0f);
    FUZZ_CHECK(p.uiHeadLOD >= 0.0f && p.uiHeadLOD <= 1.0f);
    FUZZ_CHECK(p.maxMipSize >= RENDER_MIN_MIPSIZE && p.maxMips <= RENDER_MAX_MIPS);
    FUZZ_CHECK(p.skipMips <= RENDER_MAX_SKIPMIPS && p.maxThingLights <= RENDER_MAX_THINGLIGHTS);
    FUZZ_CHECK(p.maxDecals <= RENDER_MAX_DECALS);
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (g_path.empty()) {
        const std::string name = "fuzz-options-" + std::to_string(getpid()) + ".ini";
        g_path = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" + name : name;
        std::atexit(RemoveFile);
    }
    std::remove(g_path.c_str());
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    StdIni::SetFilePath(g_path.c_str());

    renderOptions.SetDefaults();
    renderOptions.Load();
    const RenderOptions& o = renderOptions;
    FUZZ_CHECK(o.curDetailLevel < RENDER_NUM_PRESETS);
    FUZZ_CHECK(std::isfinite(o.modelLODScale) && std::isfinite(o.modelLODMinDist));
    FUZZ_CHECK(std::isfinite(o.modelLODMin) && std::isfinite(o.modelLODMax));
    FUZZ_CHECK(std::isfinite(o.shadowDetail) && std::isfinite(o.shadowHeight));
    FUZZ_CHECK(std::isfinite(o.shadowMaxDist) && std::isfinite(o.shadowFullDist));
    FUZZ_CHECK(o.particleLOD >= 0.0f && o.particleLOD <= 1.0f && o.uiHeadLOD >= 0.0f && o.uiHeadLOD <= 1.0f);
    FUZZ_CHECK(o.gamma >= 0.5f && o.gamma <= 2.0f);
    FUZZ_CHECK(o.maxMipSize >= RENDER_MIN_MIPSIZE && o.maxMips <= RENDER_MAX_MIPS && o.skipMips <= RENDER_MAX_SKIPMIPS);
    FUZZ_CHECK(o.maxThingLights <= RENDER_MAX_THINGLIGHTS && o.maxDecals <= RENDER_MAX_DECALS);
    FUZZ_CHECK(o.screenWidth >= RENDER_MIN_SCREEN_WIDTH && o.screenWidth <= RENDER_MAX_SCREEN_SIZE);
    FUZZ_CHECK(o.screenHeight >= RENDER_MIN_SCREEN_HEIGHT && o.screenHeight <= RENDER_MAX_SCREEN_SIZE);
    FUZZ_CHECK(o.screenDepth == 16 || o.screenDepth == 32);
    FUZZ_CHECK(o.driver[0] && Terminated(o.driver, sizeof o.driver));
    CheckPreset(renderOptions_aPresets[RENDER_PRESET_CUSTOM]);
    // Every preset, the custom one as read, can be chosen.
    for (uint32_t level = 0; level < RENDER_NUM_PRESETS; ++level) {
        renderOptions.SetDetailLevel(level);
        FUZZ_CHECK(renderOptions.maxDecals <= RENDER_MAX_DECALS && renderOptions.particleLOD <= 1.0f);
    }

    gameOptions.Load();

    {
        GameMixer mixer(1);
        mixer.ReadSettings();
        FUZZ_CHECK(mixer.effectsVolume >= 0.0f && mixer.effectsVolume <= 1.0f);
        FUZZ_CHECK(gameMixer_musicVolume >= 0.0f && gameMixer_musicVolume <= 1.0f);
        FUZZ_CHECK(mixer.GetSpeakerType() < GAMEMIXER_SPEAKER_NUMTYPES);
        FUZZ_CHECK(Terminated(mixer.soundProvider, sizeof mixer.soundProvider));
        FUZZ_CHECK(Terminated(mixer.disabledProviders, sizeof mixer.disabledProviders));
    }

    const PlatLanSettings lan = platLan_GetSettings();
    netLobby_ReadSettings();
    platLan_SetSettings(lan);
    return 0;
}
