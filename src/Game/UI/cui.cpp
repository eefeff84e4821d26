#include "Game/UI/cui.h"

#include "Game/UI/cuiMainMenu.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"

uint32_t cui_bStartup = 0;
GameThing* cui_pRolloverThing = nullptr;

int cui_Startup()
{
    cui_bStartup = 1;
    return 1;
}

void cui_Shutdown()
{
    uiMenu_PopAllLayers();
    uiMenu_FlushDeleted();
    uiMain_Shutdown();
    cuiMainMenu_Reset();
    cui_bStartup = 0;
}

void cui_Update()
{
    uiMain_Update();
}

void cui_Render()
{
    if (funcMain_SetClipRect) funcMain_SetClipRect(0, 0, renderOptions.screenWidth, renderOptions.screenHeight);
    uiMain_Draw();
    uiCursor_Draw();
}

void cui_PreloadMenu(const char* pLayoutName)
{
    (void)pLayoutName;
}

void cui_UpdateViewport() {}
