#pragma once
// Closes the modules MainSequence::OpenGame opened, in the order of the
// program's shutdown, leaving the engine's modules (renderer, files, mixer,
// movies) as they are: for tests that open the game on an engine of their
// own making, so that the next test opens it as the first did.
void testGame_CloseGameModules();

// The run command's start of the sample chronicle in the current folder (a
// copy of the sample tree), through the recording raster driver: the command
// line given, the user folder (null: none) set before the game opens, the
// first frames run, each after pfnBeforeFrame (when given: a test's clock
// moving on). True when the game stands in its first location.
bool testGame_StartSample(const char* pCommandLine, const char* pUserDir, void (*pfnBeforeFrame)() = nullptr);
// Shuts the game down and clears what the start set.
void testGame_StopSample();

struct GameWorld;
class GameActor;
// The world's first actor made from the template, or null (for a null world too).
GameActor* testGame_FindActor(GameWorld* w, const char* pTemplate);

class TempDataTree;
// The least layouts of the front-end screens (main menu, single-player menu,
// credits) and the default font, for tests that open the game on a data tree of their own.
bool testGame_WriteFrontEndLayouts(TempDataTree& tree);
