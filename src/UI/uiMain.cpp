#include "UI/uiMain.h"

#include <cmath>

#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiElement.h"
#include "UI/uiFloatText.h"
#include "UI/uiIcon.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"

int uiMain_bStarted = 0;
float uiMain_fScaleX = 1.0f;
float uiMain_fScaleY = 1.0f;
float uiMain_fOffsetX = 0.0f;
float uiMain_fOffsetY = 0.0f;
UiMenu* uiMain_pFocusMenu = nullptr;
UiElement* uiMain_pHoverElement = nullptr;
UiElement* uiMain_pLastHover = nullptr;
UiElement* uiMain_pPressedElement = nullptr;
UiElement* uiMain_pDragElement = nullptr;
UiElement* uiMain_pKeyFocus = nullptr;

int uiMain_Startup()
{
    uiResource_Startup();
    uiMain_fScaleX = 1.0f;
    uiMain_fScaleY = 1.0f;
    uiMain_fOffsetX = 0.0f;
    uiMain_fOffsetY = 0.0f;
    uiCursor_Startup();
    uiFloatText_Startup();
    uiMain_bStarted = 1;
    return 1;
}

int uiMain_Shutdown()
{
    if (!uiMain_bStarted) return 0;
    // Open menus are closed and the layer records go, so that a later start
    // finds none; whatever waits for deletion goes now, while the resources
    // it holds still exist.
    uiMenu_PopAllLayers();
    uiMenu_CloseOnTopLayer();
    uiMenu_FlushDeleted();
    uiFloatText_Shutdown();
    uiCursor_Shutdown();
    uiResource_Shutdown();
    uiMain_pFocusMenu = nullptr;
    uiMain_pHoverElement = uiMain_pLastHover = uiMain_pPressedElement = nullptr;
    uiMain_pDragElement = uiMain_pKeyFocus = nullptr;
    uiMain_fScaleX = 1.0f;
    uiMain_fScaleY = 1.0f;
    uiMain_fOffsetX = 0.0f;
    uiMain_fOffsetY = 0.0f;
    uiMain_bStarted = 0;
    return 1;
}

void uiMain_SetScreenSize(float width, float height)
{
    const float sx = width * 0.0015625f, sy = height * 0.0020833334f;
    const float s = sx < sy ? sx : sy;
    uiMain_fScaleX = uiMain_fScaleY = s;
    // Whole pixels, so that the layout's texels stay on pixels as they do at 4:3.
    uiMain_fOffsetX = std::floor((width - 640.0f * s) * 0.5f + 0.5f);
    uiMain_fOffsetY = std::floor((height - 480.0f * s) * 0.5f + 0.5f);
    if (!(uiMain_fOffsetX > 0.0f)) uiMain_fOffsetX = 0.0f;
    if (!(uiMain_fOffsetY > 0.0f)) uiMain_fOffsetY = 0.0f;
    stdInput_SetPointerMap(s, uiMain_fOffsetX, uiMain_fOffsetY);
    if (s > 0.0f) {
        uiCursor_SetScreenLimit(std::floor(-uiMain_fOffsetX / s), std::floor(-uiMain_fOffsetY / s),
                                std::ceil(639.0f + uiMain_fOffsetX / s), std::ceil(479.0f + uiMain_fOffsetY / s));
    }
}

float uiMain_ToScreenX(float x) { return x * uiMain_fScaleX + uiMain_fOffsetX; }
float uiMain_ToScreenY(float y) { return y * uiMain_fScaleY + uiMain_fOffsetY; }
float uiMain_FromScreenX(float px) { return uiMain_fScaleX > 0.0f ? (px - uiMain_fOffsetX) / uiMain_fScaleX : px; }
float uiMain_FromScreenY(float py) { return uiMain_fScaleY > 0.0f ? (py - uiMain_fOffsetY) / uiMain_fScaleY : py; }

void uiMain_SetKeyFocus(UiElement* pElement) { uiMain_pKeyFocus = pElement; }
UiElement* uiMain_GetKeyFocus() { return uiMain_pKeyFocus; }

void uiMain_ForgetElement(UiElement* pElement)
{
    if (!pElement) return;
    if (uiMain_pHoverElement == pElement) uiMain_pHoverElement = nullptr;
    if (uiMain_pLastHover == pElement) uiMain_pLastHover = nullptr;
    if (uiMain_pPressedElement == pElement) uiMain_pPressedElement = nullptr;
    if (uiMain_pDragElement == pElement) uiMain_pDragElement = nullptr;
    if (uiMain_pKeyFocus == pElement) uiMain_pKeyFocus = nullptr;
    if (uiCursor_pCurIcon == pElement) uiCursor_pCurIcon = nullptr;
}

void uiMain_Update()
{
    uiMain_pFocusMenu = nullptr;
    uiMain_pHoverElement = nullptr;
    if (uiMain_pDragElement) {
        UiMenu* pMenu = uiMain_pDragElement->pMenu;
        bool bShown = pMenu && (pMenu->flags & UIMENU_OPEN) && pMenu->IsOpen();
        if (!bShown) uiMain_pDragElement = nullptr;
    }
    if (funcDraw_FlushCache) funcDraw_FlushCache(1);
    uiMenu_UpdateAll();
    if (uiMain_pHoverElement && uiMain_pHoverElement != uiMain_pLastHover) {
        uiMain_HandleEvent(UIEVENT_HOVERCHANGED, 0);
    }
    uiMain_pLastHover = uiMain_pHoverElement;
}

void uiMain_UpdateHover()
{
    UiMenu* pFocus = uiMenu_FindFocusMenu(uiMenu_pOnTopLayer);
    if (!pFocus) pFocus = uiMenu_FindFocusMenu(uiMenu_pLayerStack);
    uiMain_pFocusMenu = pFocus;
    uiMain_pHoverElement = nullptr;
    if (!pFocus || !(pFocus->flags & UIMENU_OPEN)) return;
    pFocus->ComputeMouse();
    for (UiElement* e = pFocus->pFirstElement; e; e = e->pNext) UiElement::TrackMouseTree(e);
}

void uiMain_HandleEvent(int code, int argument)
{
    if (code == UIEVENT_DROP) {
        if (uiCursor_pCurIcon) uiCursor_pCurIcon->OnDrop();
        uiMain_pDragElement = nullptr;
    } else if (code == UIEVENT_DRAGGING) {
        if (uiMain_pDragElement) uiMain_pDragElement->OnDrag();
    } else if (code == UIEVENT_CHAR && uiMain_pKeyFocus) {
        uiMain_pKeyFocus->OnChar(argument);
        return;
    }

    UiMenu* pMenu = uiMain_pFocusMenu;
    if (!pMenu) return;
    if (pMenu->pfnEventFilter) pMenu->pfnEventFilter(uiMain_pHoverElement, code);
    // The filter may have closed or changed things; read the globals again.
    UiElement* pHover = uiMain_pHoverElement;
    switch (code) {
    case UIEVENT_LEFTPRESS:
        // A press on bare ground forgets the element pressed before.
        uiMain_pPressedElement = pHover;
        if (pHover) pHover->OnLeftPress();
        break;
    case UIEVENT_LEFTRELEASE:
        if (pHover && pHover == uiMain_pPressedElement) pHover->OnLeftClick();
        uiMain_pPressedElement = nullptr;
        uiMain_pDragElement = nullptr;
        break;
    case UIEVENT_RIGHTPRESS:
        if (pHover) pHover->OnRightPress();
        break;
    case UIEVENT_DRAGSTART: {
        // The drag starts from what the button went down on: in a slow frame
        // the mouse has left a small icon before the movement counts as a
        // drag, and the element under it then would start none.
        UiElement* pPressed = uiMain_pPressedElement;
        UiElement* pFrom = pPressed && pPressed->pMenu == pMenu ? pPressed : pHover;
        if (pFrom) pFrom->OnDragStart();
        break;
    }
    case UIEVENT_DROP:
        if (pHover) pHover->OnDrop();
        uiMain_pDragElement = nullptr;
        break;
    case UIEVENT_CHAR:
        if (uiMain_pFocusMenu && uiMain_pFocusMenu->pFocusElement) uiMain_pFocusMenu->pFocusElement->OnChar(argument);
        break;
    default:
        break;
    }
}

static uint32_t uiMain_Component(float v)
{
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v > 255.0f) return 255;
    return static_cast<uint32_t>(std::lround(v));
}

void uiMain_DrawPolygon(const float* pPoints, const float* pUVs, uint32_t count, RenderBitmap* pBitmap,
                        uint32_t renderFlags, float alpha, float red, float green, float blue)
{
    if (!pPoints || !pUVs || !pBitmap || count == 0) return;
    if (!STD_ASSERT(count <= UIMAIN_MAX_POLYGON_POINTS)) return;
    if (!pBitmap->hTexture) pBitmap->Precache();
    RasterVertex aVertices[UIMAIN_MAX_POLYGON_POINTS] = {};
    for (uint32_t i = 0; i < count; ++i) {
        // No half-pixel pull toward the origin: the driver's pixel centres
        // lie at halves, so a corner on a whole coordinate already puts each
        // texel on its pixel. Pulled back half a pixel, a quad's edge row
        // would sample half outside its bitmap and show the rows of its far
        // edge there (a panel's top row along its bottom edge).
        aVertices[i].x = uiMain_ToScreenX(pPoints[i * 3]);
        aVertices[i].y = uiMain_ToScreenY(pPoints[i * 3 + 1]);
        aVertices[i].z = pPoints[i * 3 + 2];
        aVertices[i].u = pUVs[i * 2];
        // The toolkit's v counts from the first stored row, which is the
        // bottom one (layout y upward); the driver's v counts from the top.
        aVertices[i].v = 1.0f - pUVs[i * 2 + 1];
    }
    uint32_t color = (uiMain_Component(alpha) << 24) | (uiMain_Component(red) << 16) |
                     (uiMain_Component(green) << 8) | uiMain_Component(blue);
    if (funcDraw_ScreenFaceImmediate) funcDraw_ScreenFaceImmediate(count, aVertices, renderFlags, pBitmap->hTexture, color);
}

int uiMain_RectsOverlap(const UiRect& a, const UiRect& b)
{
    int64_t ax1 = int64_t(a.x) + a.width, ay1 = int64_t(a.y) + a.height;
    int64_t bx1 = int64_t(b.x) + b.width, by1 = int64_t(b.y) + b.height;
    return a.x <= bx1 && b.x <= ax1 && a.y <= by1 && b.y <= ay1;
}

int uiMain_RectIntersect(UiRect* pOut, const UiRect& a, const UiRect& b)
{
    if (!uiMain_RectsOverlap(a, b)) return 0;
    int64_t x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    int64_t ax1 = int64_t(a.x) + a.width, ay1 = int64_t(a.y) + a.height;
    int64_t bx1 = int64_t(b.x) + b.width, by1 = int64_t(b.y) + b.height;
    int64_t x1 = ax1 < bx1 ? ax1 : bx1, y1 = ay1 < by1 ? ay1 : by1;
    if (pOut) *pOut = UiRect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    return 1;
}

void uiMain_RectUnion(UiRect* pOut, const UiRect& a, const UiRect& b)
{
    if (!pOut) return;
    int64_t x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    int64_t ax1 = int64_t(a.x) + a.width, ay1 = int64_t(a.y) + a.height;
    int64_t bx1 = int64_t(b.x) + b.width, by1 = int64_t(b.y) + b.height;
    int64_t x1 = ax1 > bx1 ? ax1 : bx1, y1 = ay1 > by1 ? ay1 : by1;
    *pOut = UiRect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

int uiMain_ElementsOverlap(const UiElement* a, const UiElement* b)
{
    if (!a || !b) return 0;
    return uiMain_RectsOverlap(a->Rect(), b->Rect());
}

uint32_t uiMain_GetCanvasPixelType()
{
    return (renderOptions.optionFlags & RENDER_OPTION_32BIT) ? UIMAIN_PIXEL_32 : UIMAIN_PIXEL_16;
}

int uiMain_Draw()
{
    int n = uiMenu_DrawAll();
    uiFloatText_DrawAll();
    return n;
}
