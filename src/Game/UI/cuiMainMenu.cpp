#include "Game/UI/cuiMainMenu.h"

#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"

uint32_t cuiMainMenu_bOpen = 0;
uint32_t cuiMainMenu_bStartPosted = 0;

void cuiMainMenu_Open()
{
    cuiMainMenu_bOpen = 1;
    // Until the menu's screens are built nobody can choose "new game": a
    // chronicle or level named on the command line is started as if it had
    // been chosen, once a run.
    if (!cuiMainMenu_bStartPosted && (mainPlatform_bChronicleArg || mainPlatform_bLevelArg)) {
        cuiMainMenu_bStartPosted = 1;
        mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    }
}

void cuiMainMenu_Close()
{
    cuiMainMenu_bOpen = 0;
}

void cuiMainMenu_Reset()
{
    cuiMainMenu_bOpen = 0;
    cuiMainMenu_bStartPosted = 0;
}
