#pragma once
// The toolkit's shared resources: one table of names for fonts, elements and
// menus registered by name, the six default fonts, and the loading of UI
// bitmaps and UI materials from the interface's data category.

#include <cstdint>

struct RenderBitmap;
struct StdBitmap;
struct StdFont;
struct StdHashtable;
class UiElement;
class UiMenu;

constexpr uint32_t UIRESOURCE_TABLE_SIZE = 1024;
constexpr uint32_t UIRESOURCE_NUM_DEFAULT_FONTS = 6;

extern int uiResource_bStartup;
extern StdHashtable* uiResource_pHashtable;
extern StdFont* uiResource_apFonts[UIRESOURCE_NUM_DEFAULT_FONTS];

int uiResource_Startup();
int uiResource_Shutdown();

StdFont* uiResource_GetFont(uint32_t slot);
StdFont* uiResource_LoadFont(const char* pName);
int uiResource_ReleaseFont(StdFont* pFont);

StdBitmap* uiResource_LoadBitmap(const char* pName, uint32_t pixelType);
void uiResource_ReleaseBitmap(StdBitmap* pBitmap);
StdBitmap* uiResource_CopyBitmap(const StdBitmap* pBitmap);

RenderBitmap* uiResource_LoadMaterial(const char* pName);
// A copy of the material that no one else draws into; the caller owns it
// (uiResource_ReleaseMaterial frees it). Null when the material does not load.
RenderBitmap* uiResource_LoadPrivateMaterial(const char* pName);
void uiResource_ReleaseMaterial(RenderBitmap* pBitmap);

int uiResource_AddElement(UiElement* pElement);
void uiResource_RemoveElement(UiElement* pElement);
UiElement* uiResource_FindElement(const char* pName);
int uiResource_AddMenu(UiMenu* pMenu);
void uiResource_RemoveMenu(UiMenu* pMenu);
