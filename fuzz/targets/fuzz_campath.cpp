// Camera path files: the file is a memory file in the paths' folder, read by
// the camera as a script's cutscene asks for it, then played from its first
// and its last keyframe for a few seconds of frames at two speeds. A path
// refused leaves the camera's own path as it was.

#include <cstring>

#include "Game/Sim/simCamera.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    stdClock = StdClock{};
    stdClock.realTime = 10000;
    stdFile_Startup();
    platFile_AddMemoryFile("Paths/fz", data, size);
    {
        SimCamera cam;
        cam.position = {1, 2, 3};
        FUZZ_CHECK(cam.AddKeyframe() == 1);
        const SimCameraKeyframe before = cam.aKeyframes[0];
        cam.BeginCutscene(0);
        if (cam.ReadPath("fz")) {
            FUZZ_CHECK(cam.numKeyframes >= 1 && cam.numKeyframes <= SIMCAMERA_MAX_KEYFRAMES);
            // A path ends: its length is bounded, whatever the file says.
            FUZZ_CHECK(cam.pathLength >= 0.0f && cam.pathLength <= SIMCAMERA_MAX_PATHLENGTH);
            for (uint32_t start : {0u, cam.numKeyframes - 1}) {
                for (float speed : {100.0f, 1.0e6f}) {
                    if (!cam.PlayLoadedPath(7, speed, 0, start, 60.0f)) continue;
                    for (int frame = 0; frame < 200 && cam.mode == SIMCAMERA_MODE_PATH; ++frame) {
                        stdClock.realTime += 33;
                        stdClock.realDelta = 33;
                        stdClock.realDeltaSec = 0.033f;
                        cam.Update();
                    }
                }
            }
        } else {
            FUZZ_CHECK(cam.numKeyframes == 1);
            FUZZ_CHECK(std::memcmp(&cam.aKeyframes[0], &before, sizeof before) == 0);
        }
    }
    platFile_RemoveMemoryFile("Paths/fz");
    stdFile_Shutdown();
    stdClock = StdClock{};
    return 0;
}
