#pragma once
// The feed bar: while the controlled character feeds, how much blood is left
// in the victim, with a looping drain sound that slows as the victim runs
// dry (fast from half its pool up, medium from a quarter, slow below).

#include <cstdint>

struct GameSound;
class UiMenu;
class UiProgressBar;

constexpr int CUIFEED_NUMSOUNDS = 3;

extern UiMenu* cuiFeed_pMenu;
extern UiProgressBar* cuiFeed_pProgress;
extern GameSound* cuiFeed_apSounds[CUIFEED_NUMSOUNDS];
extern uint32_t cuiFeed_channel;
extern int cuiFeed_curSound;

int cuiFeed_Startup();
void cuiFeed_Shutdown();
// Per frame: the bar follows the victim of the controlled character's
// feeding, or closes when it does not feed.
void cuiFeed_Update();
// Which loop plays for that much blood of that pool: 0 fast, 1 medium,
// 2 slow; -1 for a victim with no pool to drain.
int cuiFeed_SoundFor(float blood, float pool);
