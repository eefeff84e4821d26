/*
 * Keeps the cursor's position, clamped to the limit on top of a stack, and draws the current
 * cursor image there as a quad. Every move goes through uiCursor_SetPosition, which updates the
 * interface position, the screen position and the input module together. Startup must run first,
 * because it pushes the base limit that positioning needs. Dragging an icon swaps its cursor in
 * and keeps the old one as previous, for the detach to swap back.
 */
#include "UI/uiCursor.h"

#include <cstdlib>

#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"

UiVec2 uiCursor_vPos = {0.0f, 0.0f};
UiVec2 uiCursor_vScreenPos = {0.0f, 0.0f};
UiCursorLimit* uiCursor_pLimitStack = nullptr;
int uiCursor_bVisible = 1;
UiCursor* uiCursor_pCurrent = nullptr;
UiCursor* uiCursor_pPrevious = nullptr;
UiIcon* uiCursor_pCurIcon = nullptr;

void uiCursor_Startup()
{
    uiCursor_vPos = UiVec2{0.0f, 0.0f};
    uiCursor_vScreenPos = UiVec2{0.0f, 0.0f};
    // The limit comes before the position: uiCursor_SetPosition refuses to work with an empty
    // stack.
    uiCursor_PushLimit(0.0f, 0.0f, 639.0f, 479.0f);
    uiCursor_SetPosition(320.0f, 240.0f);
}

void uiCursor_Shutdown()
{
    while (uiCursor_pLimitStack) {
        UiCursorLimit* p = uiCursor_pLimitStack;
        uiCursor_pLimitStack = p->pNext;
        delete p;
    }
    // The cursors belong to their makers; a later start has none set, and
    // shows the cursor as the program's first start does.
    uiCursor_pCurrent = uiCursor_pPrevious = nullptr;
    uiCursor_pCurIcon = nullptr;
    uiCursor_bVisible = 1;
}

void uiCursor_PushLimit(float x0, float y0, float x1, float y1)
{
    // The new limit takes effect at once: setting the same position again pulls the cursor inside
    // it.
    uiCursor_pLimitStack = new UiCursorLimit{x0, y0, x1, y1, uiCursor_pLimitStack};
    uiCursor_SetPosition(uiCursor_vPos.x, uiCursor_vPos.y);
}

// The base limit is the oldest one, at the end of the list; null when the stack is empty.
static UiCursorLimit* uiCursor_BaseLimit()
{
    UiCursorLimit* p = uiCursor_pLimitStack;
    while (p && p->pNext) p = p->pNext;
    return p;
}

// Changes the base limit in place, so pushed limits stay on top. The clamp that follows still uses
// the top one, and the new base shows only once it is the top.
void uiCursor_SetScreenLimit(float x0, float y0, float x1, float y1)
{
    UiCursorLimit* p = uiCursor_BaseLimit();
    if (!p) return;
    p->x0 = x0;
    p->y0 = y0;
    p->x1 = x1;
    p->y1 = y1;
    uiCursor_SetPosition(uiCursor_vPos.x, uiCursor_vPos.y);
}

// Before startup or after shutdown it gives the 640 by 480 default. Any of the pointers may be
// null.
void uiCursor_GetScreenLimit(float* pX0, float* pY0, float* pX1, float* pY1)
{
    const UiCursorLimit* p = uiCursor_BaseLimit();
    const UiCursorLimit whole{0.0f, 0.0f, 639.0f, 479.0f, nullptr};
    if (!p) p = &whole;
    if (pX0) *pX0 = p->x0;
    if (pY0) *pY0 = p->y0;
    if (pX1) *pX1 = p->x1;
    if (pY1) *pY1 = p->y1;
}

// Both edges are allowed positions: with a limit of 0 to 639, an x of 700 becomes 639. The input
// module is given the clamped interface position, not the screen one, so its next movement starts
// from where the cursor really is.
void uiCursor_SetPosition(float x, float y)
{
    const UiCursorLimit* pLimit = uiCursor_pLimitStack;
    if (!STD_ASSERT(pLimit != nullptr)) return;
    if (x < pLimit->x0) x = pLimit->x0;
    else if (x > pLimit->x1) x = pLimit->x1;
    if (y < pLimit->y0) y = pLimit->y0;
    else if (y > pLimit->y1) y = pLimit->y1;
    uiCursor_vPos = UiVec2{x, y};
    uiCursor_vScreenPos = UiVec2{uiMain_ToScreenX(x), uiMain_ToScreenY(y)};
    stdInput_SetCursorPosition(x, y);
}

void uiCursor_Move(float dx, float dy)
{
    uiCursor_SetPosition(uiCursor_vPos.x + dx, uiCursor_vPos.y + dy);
}

void uiCursor_Show() { uiCursor_bVisible = 1; }
void uiCursor_Hide() { uiCursor_bVisible = 0; }
int uiCursor_IsVisible() { return uiCursor_bVisible; }

// The cursor takes over the caller's reference to the material, which uiCursor_Destroy releases. A
// width or height of 0 means the material's own size.
UiCursor* uiCursor_Create(RenderBitmap* pMaterial, uint32_t width, uint32_t height, uint32_t hotSpotKind)
{
    if (!STD_ASSERT(pMaterial != nullptr)) return nullptr;
    auto* p = new UiCursor{};
    p->pMaterial = pMaterial;
    p->width = float(width ? width : pMaterial->width);
    p->height = float(height ? height : pMaterial->height);
    // An empty material counts as 1 wide or high, to avoid dividing by zero below.
    float W = pMaterial->width ? float(pMaterial->width) : 1.0f;
    float H = pMaterial->height ? float(pMaterial->height) : 1.0f;
    // The size picks a part of the image rather than scaling it: 32 wide on a 64 wide material
    // gives u = 0.5, so the left half is drawn.
    float u = p->width / W, v = p->height / H;
    p->aUV[0][0] = 0.0f; p->aUV[0][1] = 0.0f;
    p->aUV[1][0] = u;    p->aUV[1][1] = 0.0f;
    p->aUV[2][0] = u;    p->aUV[2][1] = v;
    p->aUV[3][0] = 0.0f; p->aUV[3][1] = v;
    switch (hotSpotKind) {
    case UICURSOR_HOTSPOT_CENTER: p->hotX = p->width * 0.5f; p->hotY = p->height * 0.5f; break;
    case UICURSOR_HOTSPOT_TOPRIGHT: p->hotX = p->width; p->hotY = 0.0f; break;
    case UICURSOR_HOTSPOT_BOTTOMLEFT: p->hotX = 0.0f; p->hotY = p->height; break;
    case UICURSOR_HOTSPOT_BOTTOMRIGHT: p->hotX = p->width; p->hotY = p->height; break;
    default: p->hotX = 0.0f; p->hotY = 0.0f; break;  // the top-left corner, also for unknown kinds
    }
    return p;
}

UiCursor* uiCursor_CreateFromMaterial(const char* pName, uint32_t width, uint32_t height, uint32_t hotSpotKind)
{
    RenderBitmap* pMaterial = uiResource_LoadMaterial(pName);
    if (!pMaterial) return nullptr;
    return uiCursor_Create(pMaterial, width, height, hotSpotKind);
}

void uiCursor_Destroy(UiCursor* pCursor)
{
    if (!pCursor) return;
    // Both pointers are cleared before the delete, so neither drawing nor a later swap reaches the
    // freed cursor.
    if (uiCursor_pCurrent == pCursor) uiCursor_pCurrent = nullptr;
    if (uiCursor_pPrevious == pCursor) uiCursor_pPrevious = nullptr;
    uiResource_ReleaseMaterial(pCursor->pMaterial);
    delete pCursor;
}

UiCursor* uiCursor_Set(UiCursor* pCursor)
{
    STD_ASSERT(pCursor != nullptr);
    UiCursor* pOld = uiCursor_pCurrent;
    uiCursor_pPrevious = uiCursor_pCurrent;
    uiCursor_pCurrent = pCursor;
    return pOld;
}

UiCursor* uiCursor_Get() { return uiCursor_pCurrent; }

// Returns the cursor that was current, also when the icon is refused and nothing changes.
UiCursor* uiCursor_AttachIcon(UiIcon* pIcon)
{
    if (!STD_ASSERT(pIcon != nullptr && pIcon->pDragCursor != nullptr)) return uiCursor_pCurrent;
    uiCursor_pCurIcon = pIcon;
    UiCursor* pOld = uiCursor_pCurrent;
    uiCursor_pPrevious = uiCursor_pCurrent;
    uiCursor_pCurrent = pIcon->pDragCursor;
    return pOld;
}

int uiCursor_TryAttachIcon(UiIcon* pIcon)
{
    // One icon at a time: a second attach would make the first icon's drag cursor the previous
    // one, and the detach would bring that back.
    if (uiCursor_pCurIcon) return 0;
    uiCursor_AttachIcon(pIcon);
    return 1;
}

// Swaps current and previous, so it undoes the attach only if no uiCursor_Set came between them.
void uiCursor_DetachIcon()
{
    STD_ASSERT(uiCursor_pPrevious != nullptr);
    UiCursor* p = uiCursor_pCurrent;
    uiCursor_pCurrent = uiCursor_pPrevious;
    uiCursor_pPrevious = p;
    uiCursor_pCurIcon = nullptr;
}

void uiCursor_Draw()
{
    UiCursor* c = uiCursor_pCurrent;
    if (!uiCursor_bVisible || !c) return;
    if (funcMain_FlushFrames) funcMain_FlushFrames(0);
    float ox = uiCursor_vPos.x - c->hotX, oy = uiCursor_vPos.y - c->hotY;
    // Corners run from bottom left to bottom right, top right and top left, y being downward.
    // Paired with aUV in order, v = 0 falls on the bottom edge.
    float aPoints[12] = {ox, oy + c->height, 0, ox + c->width, oy + c->height, 0,
                         ox + c->width, oy, 0, ox, oy, 0};
    float aUVs[8] = {c->aUV[0][0], c->aUV[0][1], c->aUV[1][0], c->aUV[1][1],
                     c->aUV[2][0], c->aUV[2][1], c->aUV[3][0], c->aUV[3][1]};
    uiMain_DrawPolygon(aPoints, aUVs, 4, c->pMaterial, UIMAIN_RENDER_FLAGS, 255.0f, 255.0f, 255.0f, 255.0f);
}
