/*
 * Plays the interface's press and release sounds from one foley set, and swaps the music that
 * screens ask for. Element events are reduced to a mode number and go through cuiSound_Play, which
 * does nothing until cuiSound_Startup has obtained the set. At most one music reference is held,
 * in cuiSound_pMusic, and it is given back before the pointer is replaced or cleared.
 */
#include "Game/UI/cuiSound.h"

#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/UI/cuiElements.h"
#include "UI/uiElement.h"
#include "base/stdDebug.h"

GameFoleySet* cuiSound_pFoleySet = nullptr;
GameSound* cuiSound_pMusic = nullptr;

namespace {

// Element types of the lists' own parts that sound on a press.
constexpr int32_t kTypeListPart = 8;

}  // namespace

int cuiSound_Startup()
{
    if (cuiSound_pFoleySet) return 1;
    cuiSound_pFoleySet = gameFoley_bStartup ? gameFoley_Get("ui.kag") : nullptr;
    if (!cuiSound_pFoleySet) stdDebug_Printf("ui.kag", 0, "cannot be had; the interface is silent\n");
    // Missing sounds are no failure, and a later call tries again.
    return 1;
}

void cuiSound_Shutdown()
{
    if (cuiSound_pFoleySet) gameFoley_Release(cuiSound_pFoleySet, 0);
    cuiSound_pFoleySet = nullptr;
    if (cuiSound_pMusic) gameSound_Release(cuiSound_pMusic, 0);
    cuiSound_pMusic = nullptr;
}

void cuiSound_Play(uint32_t sound, uint32_t)
{
    if (!cuiSound_pFoleySet || sound >= GAMEFOLEY_NUM_UI_MODES) return;
    gameFoley_PlayMode(cuiSound_pFoleySet, nullptr, sound, nullptr);
}

void cuiSound_MenuMusic(UiMenu*, const char* pMusic)
{
    if (!pMusic || !pMusic[0] || !gameSound_bStartup) return;
    GameSound* s = gameSound_Get(pMusic, 0, 1);
    if (!s) return;
    // The music is already running, so only the extra reference from gameSound_Get goes back. If
    // the mixer has moved on to something else, the held music is started again below.
    if (s == cuiSound_pMusic && gameMixer_GetMusic() == s) {
        gameSound_Release(s, 0);
        return;
    }
    gameMixer_StopMusic();
    if (cuiSound_pMusic) gameSound_Release(cuiSound_pMusic, 0);
    cuiSound_pMusic = s;
    gameMixer_StartMusic(s);
}

void cuiSound_ElementEvent(UiElement* e, int code)
{
    if (!e || !cuiSound_pFoleySet) return;
    switch (e->type) {
    case UIELEMENTTYPE_BUTTON:
    case UIELEMENTTYPE_CHECKBOX:
    case CUIELEMENTTYPE_DISCIPLINESLOT:
        if (code == 0) cuiSound_Play(CUISOUND_PRESS);
        else if (code == 1) cuiSound_Play(CUISOUND_RELEASE);
        break;
    case kTypeListPart:
    case UIELEMENTTYPE_SCROLLBAR:
    case UIELEMENTTYPE_TEXTLISTBOX:
        if (code == 0) cuiSound_Play(CUISOUND_PRESS);
        break;
    default:
        break;
    }
}

void cuiSound_StopScreenMusic()
{
    if (!cuiSound_pMusic) return;
    // Music started by others keeps playing; only the reference is dropped.
    if (gameMixer_GetMusic() == cuiSound_pMusic) gameMixer_StopMusic();
    gameSound_Release(cuiSound_pMusic, 0);
    cuiSound_pMusic = nullptr;
}
