#pragma once
// The modules an actor's model and motions are read with: the file layer
// (suites put their models, animations and motion sets in as memory files),
// materials, key frames, models and motion sets. No gtest here.

// False when one of them does not start.
bool motionModules_Startup();
// Stops them again and forgets every memory file.
void motionModules_Shutdown();
