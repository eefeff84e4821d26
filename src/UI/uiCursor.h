#pragma once
// The mouse cursor of the interface: its position in the 640 by 480 UI space
// (y downward), a stack of limit rectangles that hold it in, cursor images
// with their hot spots, the icon dragged on the cursor, and a visibility
// flag. The current cursor is drawn as one textured quad.

#include <cstdint>

struct RenderBitmap;
class UiIcon;

struct UiVec2 {
    float x, y;
};

struct UiCursorLimit {
    float x0, y0, x1, y1;
    UiCursorLimit* pNext;
};

enum UiCursorHotSpot : uint32_t {
    UICURSOR_HOTSPOT_CENTER = 0,
    UICURSOR_HOTSPOT_TOPLEFT = 1,
    UICURSOR_HOTSPOT_TOPRIGHT = 2,
    UICURSOR_HOTSPOT_BOTTOMLEFT = 3,
    UICURSOR_HOTSPOT_BOTTOMRIGHT = 4,
};

struct UiCursor {
    RenderBitmap* pMaterial;
    float width, height;
    float aUV[4][2];     // (0, 0), (w/W, 0), (w/W, h/H), (0, h/H)
    float hotX, hotY;    // from the top-left corner, y downward
};

extern UiVec2 uiCursor_vPos;
extern UiVec2 uiCursor_vScreenPos;
extern UiCursorLimit* uiCursor_pLimitStack;
extern int uiCursor_bVisible;
extern UiCursor* uiCursor_pCurrent;
extern UiCursor* uiCursor_pPrevious;
extern UiIcon* uiCursor_pCurIcon;

void uiCursor_Startup();
void uiCursor_Shutdown();
void uiCursor_PushLimit(float x0, float y0, float x1, float y1);
// The first limit, under every pushed one, is the whole screen in the
// interface's space: on a screen that is not 4:3 it reaches past 0 and 639
// (or 479) into the world at the sides, so the cursor goes everywhere the
// world is drawn.
void uiCursor_SetScreenLimit(float x0, float y0, float x1, float y1);
void uiCursor_GetScreenLimit(float* pX0, float* pY0, float* pX1, float* pY1);
void uiCursor_SetPosition(float x, float y);
void uiCursor_Move(float dx, float dy);
void uiCursor_Show();
void uiCursor_Hide();
int uiCursor_IsVisible();
UiCursor* uiCursor_Create(RenderBitmap* pMaterial, uint32_t width, uint32_t height, uint32_t hotSpotKind);
UiCursor* uiCursor_CreateFromMaterial(const char* pName, uint32_t width, uint32_t height, uint32_t hotSpotKind);
void uiCursor_Destroy(UiCursor* pCursor);
UiCursor* uiCursor_Set(UiCursor* pCursor);
UiCursor* uiCursor_Get();
UiCursor* uiCursor_AttachIcon(UiIcon* pIcon);
int uiCursor_TryAttachIcon(UiIcon* pIcon);
void uiCursor_DetachIcon();
void uiCursor_Draw();
