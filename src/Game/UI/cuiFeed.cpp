/*
 * Shows a victim's remaining blood as a bar and plays a matching looped sound while the controlled
 * actor feeds. cuiFeed_Update looks at the actor and its target afresh each frame, and either
 * updates bar and loop or closes both. The sound is chosen from the ratio of blood to pool, and
 * cuiFeed_curSound remembers which loop runs so that it is restarted only on a change. Startup
 * must have loaded the menu first; without it the update does nothing.
 */
#include "Game/UI/cuiFeed.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"

UiMenu* cuiFeed_pMenu = nullptr;
UiProgressBar* cuiFeed_pProgress = nullptr;
GameSound* cuiFeed_apSounds[CUIFEED_NUMSOUNDS] = {};
uint32_t cuiFeed_channel = 0;
// Index of the running loop, or -1 for none; cuiFeed_channel has a meaning only while this is not
// negative.
int cuiFeed_curSound = -1;

namespace {

const char* const kSounds[CUIFEED_NUMSOUNDS] = {"blood_drain_fast_lp.wav", "blood_drain_medium_lp.wav",
                                               "blood_drain_slow_lp.wav"};

void StopLoop()
{
    if (cuiFeed_curSound >= 0 && gameMixer_pMixer) gameMixer_pMixer->Stop(cuiFeed_channel);
    cuiFeed_channel = 0;
    cuiFeed_curSound = -1;
}

void CloseBar()
{
    if (cuiFeed_pMenu && cuiFeed_pMenu->IsOpen()) cuiFeed_pMenu->Close();
    StopLoop();
}

void PlayLoop(int index)
{
    // Called each frame with the same index, so an unchanged loop must be left running. If
    // starting one fails, the index stays -1 and the next frame tries again.
    if (index == cuiFeed_curSound) return;
    StopLoop();
    GameSound* s = index >= 0 ? cuiFeed_apSounds[index] : nullptr;
    if (!s || !gameMixer_pMixer) return;
    if (gameMixer_pMixer->PlayLocal(s, 1.0f, 0.0f, MIXERCHANNEL_FLAG_LOOPING, &cuiFeed_channel, -1))
        cuiFeed_curSound = index;
}

}  // namespace

int cuiFeed_SoundFor(float blood, float pool)
{
    // A victim without a pool (a bad template, a drained husk) has no ratio.
    if (!(pool > 0.0f)) return -1;
    // 40 of 100 gives 0.4 and the medium loop; exactly a half still counts as fast and exactly a
    // quarter as medium.
    const float ratio = blood / pool;
    if (ratio >= 0.5f) return 0;
    if (ratio >= 0.25f) return 1;
    return 2;
}

int cuiFeed_Startup()
{
    if (cuiFeed_pMenu) return 1;
    cuiFeed_pMenu = cui_LoadMenu("ui\\feedBar.kui", 0);
    if (!cuiFeed_pMenu) {
        stdDebug_ReportMissingFile("ui\\feedBar.kui", "ui");
        return 0;
    }
    cuiFeed_pMenu->flags |= UIMENU_NOFOCUS;
    UiElement* e = uiResource_FindElement("feedprogress");
    // The type is checked before the cast. A missing or different element leaves the pointer null,
    // and the feed then runs without a progress bar.
    cuiFeed_pProgress = e && e->type == UIELEMENTTYPE_PROGRESSBAR ? static_cast<UiProgressBar*>(e) : nullptr;
    if (cuiFeed_pProgress) cuiFeed_pProgress->SetRange(0.0f, 100.0f);
    if (gameSound_bStartup)
        for (int i = 0; i < CUIFEED_NUMSOUNDS; ++i) cuiFeed_apSounds[i] = gameSound_Get(kSounds[i], 0, 0);
    cuiFeed_curSound = -1;
    return 1;
}

void cuiFeed_Shutdown()
{
    // The loop must stop before its sound is released below.
    StopLoop();
    for (GameSound*& s : cuiFeed_apSounds) {
        if (s) gameSound_Release(s, 0);
        s = nullptr;
    }
    if (cuiFeed_pMenu) cuiFeed_pMenu->Destroy();
    cuiFeed_pMenu = nullptr;
    cuiFeed_pProgress = nullptr;
}

void cuiFeed_Update()
{
    if (!cuiFeed_pMenu) return;
    GameActor* a = GetCurrentControl();
    if (!a) return;
    if (a->actionMode != ACTION_FEEDING && a->actionMode != ACTION_FEEDINGALLY) {
        CloseBar();
        return;
    }
    // The victim is looked up by its GUID each frame, so one that has vanished closes the bar
    // instead of leaving a stale pointer.
    GameThing* t = gameThing_FindByGUID(a->actionTarget);
    if (!t || !t->IsActor()) {
        CloseBar();
        return;
    }
    const GameActor* v = static_cast<const GameActor*>(t);
    const float pool = v->stats[RPG_STAT_BLOODPOOL], blood = v->stats[RPG_STAT_BLOOD];
    const int sound = cuiFeed_SoundFor(blood, pool);
    if (sound < 0) {
        CloseBar();
        return;
    }
    if (cuiFeed_pProgress) {
        // The range follows this victim's own pool, so a full bar means a full pool whatever its
        // size.
        cuiFeed_pProgress->SetRange(0.0f, pool);
        cuiFeed_pProgress->SetValue(blood);
    }
    PlayLoop(sound);
    const bool bBar = pStatusBar && pStatusBar->pCurMenu && pStatusBar->pCurMenu->IsOpen();
    // The bar sits at a different height while the status bar's menu is open.
    cuiFeed_pMenu->SetPosition(2, bBar ? 131 : 4);
    if (!cuiFeed_pMenu->IsOpen()) cuiFeed_pMenu->Open();
}
