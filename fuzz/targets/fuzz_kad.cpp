// .kad animations: the file is the animation's memory file in the file layer;
// a loaded animation is played on both tracks of a mixer (looping, held at
// the end, started at the end), advanced and evaluated frame by frame, and
// its key tags looked up.

#include <cstring>

#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

namespace {

uint32_t g_tags = 0;

void OnTag(RenderKeyframeTrack*, RenderKeyframeMixer*, uint32_t) { ++g_tags; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("3D/Anims/fuzz.kad", data, size);
    renderKeyframe_Startup();
    renderKeyframe_SetKeyTagCallback(OnTag);
    RenderKeyframe* k = renderKeyframe_Get("fuzz", RENDERKEYFRAME_GET_LOADNOW);
    if (k && k->Load()) {
        const uint32_t plays[][2] = {{0, RENDERKEYFRAME_NOLOOP | RENDERKEYFRAME_ENDTAG},
                                     {RENDERKEYFRAME_STARTATEND, RENDERKEYFRAME_ENDPAUSE | RENDERKEYFRAME_NOFADEIN},
                                     {RENDERKEYFRAME_ROOTNOBLEND, RENDERKEYFRAME_VARIABLE}};
        for (const auto& p : plays) {
            RenderKeyframeMixer* mixer = renderKeyframe_CreateMixer(3, 1, nullptr);
            if (!mixer) break;
            mixer->SetMotion(k, 30.0f, p[0]);
            mixer->SetAction(k, 300.0f, p[1]);
            for (int i = 0; i < 12; ++i) {
                ++renderMain_frameNum;
                mixer->Advance(i == 5 ? 7.5f : 0.05f);
                mixer->Evaluate();
            }
            mixer->StopAction();
            mixer->Advance(0.1f);
            mixer->Evaluate();
            renderKeyframe_FreeMixer(mixer);
        }
        for (uint32_t i = 0; i < k->numKeyTags && i < 16; ++i) k->GetKeyTagFrame(k->pKeyTags[i].id);
        k->GetKeyTagFrame(0xFFFFFFFFu);
    }
    if (k) k->Release();
    renderKeyframe_SetKeyTagCallback(nullptr);
    renderKeyframe_Shutdown();
    platFile_RemoveMemoryFile("3D/Anims/fuzz.kad");
    return 0;
}
