#pragma once
// Location state files ("location_%d.ksw"): the state of a location that was
// left or saved, written to the working folder and read back into its level
// when it is entered again: sectors, start points, placed points, both
// scenes, every saved thing, the script timers and captures.
//
// The file carries a format number after its first tag, and every thing
// record its length, so a record that can no longer be made (its template
// gone) is passed over and the rest stays in step. Anything else that is not
// as written refuses the whole file: the location then starts from its level.

#include <cstdint>

struct GameWorld;
class GameThing;

// Follows the thing streams' version (2: actors carry their effects, 3: and
// their items, 4: and their disciplines, 5: items their effects and
// restrictions, actors their clans, names and forms).
constexpr uint32_t WORLDSAVE_VERSION = 5;

int worldSave_Write(const char* pPath, GameWorld* pWorld, int bSaveGame);
int worldSave_Read(const char* pPath, GameWorld* pWorld);
int worldSave_ShouldSaveThing(GameThing* pThing);
// Checks a state file's shape without a world to read it into: its format,
// every section in order, each thing record walked whole, nothing after the
// last section. levelSectors, when not -1, is the count of sectors its level
// has, which the file must have too. 0 with the reason given to
// mainSave_Refuse.
int worldSave_Check(const char* pPath, int32_t levelSectors = -1);

struct GameSector;
// The sector of a loaded location of the running chronicle from its id
// (location << 16 | index), as the script natives name sectors; null when
// the location is not loaded or the index is past its sectors.
GameSector* worldSave_GetSectorByID(uint32_t id);
