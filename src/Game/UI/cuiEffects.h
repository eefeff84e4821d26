#pragma once
// The effect icons: the effects that lie on the controlled character, each
// as its picture in one of two rows at the right above the status bar,
// blinking through their last seconds; the mouse over an icon names the
// effect.

#include <cstdint>

#include "Game/Services/cuiServices.h"

struct RpgEffectInstance;

// Icon places in UI units (y down the screen).
constexpr float CUIEFFECTS_ICON_W = 27.0f;
constexpr float CUIEFFECTS_ICON_H = 32.0f;
constexpr float CUIEFFECTS_STEP = 31.0f;
constexpr float CUIEFFECTS_FIRST_X = 609.0f;
constexpr float CUIEFFECTS_Y_WITH_BAR = 305.0f;
constexpr float CUIEFFECTS_Y_WITHOUT_BAR = 444.0f;
constexpr float CUIEFFECTS_ROW_STEP = 36.0f;

// The top-left place of every shown icon in order, as the drawing lays
// them out; the count (at most max).
int cuiEffects_Layout(RpgEffectInstance** apInstances, float* pX, float* pY, int max);
// Draws the icons (in the game modes, from the interface's drawing).
void cuiEffects_Draw();
