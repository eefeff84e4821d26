#pragma once
// The interface's sounds: the foley set "ui.kag", whose modes 0-21 the
// screens play by number (a press and a release of buttons, the "no"
// cursor, a choice of discipline, buying and selling, ...), and the music a
// screen's layout names, started when the screen opens.

#include <cstdint>

struct GameFoleySet;
struct GameSound;
class UiElement;
class UiMenu;

enum : uint32_t {
    CUISOUND_PRESS = 0,
    CUISOUND_RELEASE = 1,
    CUISOUND_NEGATIVE = 5,
    CUISOUND_VOLUMETEST = 6,
    // The shop: a purchase refused for want of money, a sale (each with a
    // variant the chronicle's info bit 0x1 picks), a purchase.
    CUISOUND_SHOPREFUSED = 7,
    CUISOUND_SHOPREFUSEDALT = 8,
    CUISOUND_SOLD = 9,
    CUISOUND_SOLDALT = 10,
    CUISOUND_BOUGHT = 11,
    CUISOUND_CHARACTERCHANGE = 12,
    CUISOUND_NEWDISCIPLINE = 13,
    CUISOUND_DISCIPLINESELECT = 14,
    CUISOUND_DEATH = 17,
    CUISOUND_NEWRANK = 19,
};

extern GameFoleySet* cuiSound_pFoleySet;
extern GameSound* cuiSound_pMusic;

// Gets the foley set; without it the interface is silent (reported once).
int cuiSound_Startup();
void cuiSound_Shutdown();
// Plays that mode of the set; nothing when the set is not loaded.
void cuiSound_Play(uint32_t sound, uint32_t flags = 0);
// The music hook of every loaded layout: the named music starts unless it
// is playing already.
void cuiSound_MenuMusic(UiMenu* pMenu, const char* pMusic);
// The element event hook of every loaded layout: presses and releases of
// buttons, check boxes and discipline slots, and presses of scroll bars and
// lists, sound.
void cuiSound_ElementEvent(UiElement* pElement, int code);
// Stops the music a screen started, when it is still the music playing.
void cuiSound_StopScreenMusic();
