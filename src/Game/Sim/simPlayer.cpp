#include "Game/Sim/simPlayer.h"

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainSave.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiCharacter.h"
#include "base/stdClock.h"

uint32_t simPlayer_bStarted = 0;

namespace {
constexpr uint32_t SIMPLAYER_SAVETAG = 9;
}

int simPlayer_Startup(GameWorld*)
{
    simPlayer_bStarted = 1;
    return 1;
}

void simPlayer_Shutdown()
{
    simPlayer_bStarted = 0;
}

void simPlayer_Close(GameWorld*) {}

void simPlayer_RefreshControl() { cuiChar_Refresh(GetCurrentControl()); }

int simPlayer_Save(uint32_t file, uint32_t)
{
    return mainSave_WriteTag(file, SIMPLAYER_SAVETAG) && stdClock.Write(file) && gameThing_SaveNextGUID(file) &&
                   codexMain_SaveGuidCounter(file)
               ? 1
               : 0;
}

int simPlayer_Restore(uint32_t file, uint32_t)
{
    if (!mainSave_ReadTag(file, SIMPLAYER_SAVETAG)) return 0;
    if (!stdClock.Read(file)) {
        mainSave_Refuse(nullptr, nullptr, "the clock's record");
        return 0;
    }
    if (!gameThing_LoadNextGUID(file)) {
        mainSave_Refuse(nullptr, nullptr, "the next thing GUID");
        return 0;
    }
    return codexMain_RestoreGuidCounter(file);
}
