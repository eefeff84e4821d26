#pragma once
// The interface's sounds: the foley set "ui.kag", whose modes 0-21 the
// screens play by number (a press and a release of buttons, the "no"
// cursor, a choice of discipline, buying and selling, ...), and the music a
// screen's layout names, started when the screen opens.

#include <cstdint>

#include "Game/Services/cuiServices.h"

struct GameFoleySet;
struct GameSound;
class UiElement;
class UiMenu;

// The modes (CUISOUND_...) and their play are the screens' services.

extern GameFoleySet* cuiSound_pFoleySet;
extern GameSound* cuiSound_pMusic;

// Gets the foley set; without it the interface is silent (reported once).
int cuiSound_Startup();
void cuiSound_Shutdown();
// The music hook of every loaded layout: the named music starts unless it
// is playing already.
void cuiSound_MenuMusic(UiMenu* pMenu, const char* pMusic);
// The element event hook of every loaded layout: presses and releases of
// buttons, check boxes and discipline slots, and presses of scroll bars and
// lists, sound.
void cuiSound_ElementEvent(UiElement* pElement, int code);
// Stops the music a screen started, when it is still the music playing.
void cuiSound_StopScreenMusic();
