#pragma once
// What the rules and the script library ask of the scripts' natives
// (src/Game/Script): the byte streams a script's save and restore events
// write and read, published for the length of one event; the world a thing
// or a script stands in, as the natives find it; and the natives' own reset
// when the script host shuts down. The natives define them.

#include <cstdint>
#include <vector>

class GameThing;
class StdByteReader;
struct GameWorld;

// Forgets what was registered (the machine keeps its bindings for the next start).
void script_Shutdown();

// The world the thing is in (an item in no world: its owner's); without a
// thing, or none found, the world of the thing of the script of that GUID.
GameWorld* script_FindWorld(GameThing* pThing, uint32_t scriptGuid);

// The streams of the save and restore events, set only while one runs.
extern std::vector<uint8_t>* script_pSaveStream;
extern StdByteReader* script_pRestoreStream;
