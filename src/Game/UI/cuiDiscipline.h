#pragma once
// The discipline pane: an actor's disciplines in tabs, one per discipline
// group (five tabs and five rows in view at a time), each row with the
// discipline's slot, its name and its level as a row of dots; in
// advancement mode a raise button on each row and the disciplines not yet
// learned as well. A discipline's icon dragged onto one of the status bar's
// six hot slots binds it to that hot key.

#include <cstdint>
#include <vector>

#include "Game/Services/cuiServices.h"

class GameActor;
class UiElement;
class UiMenu;
class UiTextBox;
struct RpgDisciplineGroup;
struct RpgDisciplineInstance;

constexpr int CUIDISC_MAX_VISIBLE_TABS = 5;
constexpr int CUIDISC_MAX_VISIBLE_SLOTS = 5;
// Level dot images: none, then levels 1 to 5.
constexpr int CUIDISC_NUM_DOT_IMAGES = 6;

struct DisciplineTab {
    RpgDisciplineGroup* pGroup = nullptr;
    std::vector<RpgDisciplineInstance*> rows;  // in the group's order
    int firstVisible = 0;
};

struct DisciplinePane {
    GameActor* pActor = nullptr;
    uint32_t actorGUID = 0;  // to tell when the actor is gone
    std::vector<DisciplineTab> aTabs;  // the groups the actor has, in table order
    int firstVisibleTab = 0;
    int currentTab = 0;
};

int cuiDiscipline_Startup(int bAltSkin);
void cuiDiscipline_Shutdown();
extern UiMenu* cuiDiscipline_pMenu;
extern DisciplinePane* cuiDiscipline_pPane;

void cuiDiscipline_Open();
void cuiDiscipline_Close();
bool cuiDiscipline_IsOpen();
// While the pane is open, shows it again for its actor, and refreshes the
// status bar's hot slots.
void cuiDiscipline_RefreshSlots();
// The hint of every discipline slot (the pane's and the status bar's).
void cuiDiscipline_SlotHint(UiElement* pElement, UiTextBox* pSmall, int argument);
// Scrolls the current tab's rows and the tabs (the pane's scroll buttons).
void cuiDiscipline_ScrollRows(int delta);
void cuiDiscipline_ScrollTabs(int delta);
