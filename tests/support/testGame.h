#pragma once
// Closes the modules MainSequence::OpenGame opened, in the order of the
// program's shutdown, leaving the engine's modules (renderer, files, mixer,
// movies) as they are: for tests that open the game on an engine of their
// own making, so that the next test opens it as the first did.
void testGame_CloseGameModules();
