#pragma once
// The game screens: start-up, the per-frame pick, drawing, menu layouts.

#include <cstdint>

// The per-frame pick and the drawing of every open menu and the cursor.
void cui_Update();
void cui_Render();
// Loads and lays out a menu once.
void cui_PreloadMenu(const char* pLayoutName);
// Fits the world view to the open bar and side panes. Until the panes are
// built the world keeps the whole game canvas.
void cui_UpdateViewport();

// Until the module is built these only keep its started flag.
int cui_Startup();
void cui_Shutdown();
extern uint32_t cui_bStartup;

class GameThing;
// The thing under the mouse cursor that the last pick left (null for none);
// world drawing highlights it.
extern GameThing* cui_pRolloverThing;
