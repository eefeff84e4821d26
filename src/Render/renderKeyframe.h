#pragma once
// Render keyframes: the shared, reference-counted keyframe records of the renderer.

#include <cstdint>

extern uint32_t renderKeyframe_bStartup;

int renderKeyframe_Startup();
int renderKeyframe_Shutdown();
