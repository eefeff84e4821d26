#pragma once
// The modules that reading a level, a scene or a location's things needs,
// without the file layer (so a name the data gives is simply missing): a
// fresh network game record, bitmaps, materials, key frames, models,
// templates and things. Started for one input and shut down after it, by the
// damage tests, the save world and the fuzz targets alike. No gtest here:
// the fuzz targets link this too.

#include <cstdint>

void worldModules_Startup();
// Frees the things whose deletion waits and stops the modules again; returns
// how many things outlived what the caller destroyed, which must be none.
uint32_t worldModules_Shutdown();
