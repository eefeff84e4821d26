#include "Game/UI/cuiMainMenu.h"

uint32_t cuiMainMenu_bOpen = 0;

void cuiMainMenu_Open()
{
    cuiMainMenu_bOpen = 1;
}

void cuiMainMenu_Close()
{
    cuiMainMenu_bOpen = 0;
}
