/*
 * Keeps the toolkit's menus: reads their settings from key=value tokens, links open ones into
 * layers, decides which one gets input, and updates and draws them. An open menu sits in a layer
 * of the stack or in the single on-top layer, and a layer's list runs from back to front, so
 * drawing walks it forward and the focus search backward. uiMenu_UpdateAll frees queued menus,
 * picks the focus menu and runs each menu's elements, frame callback and fade; uiMenu_DrawAll
 * turns the quads into polygons. Elements hang from a menu in a tree, are found through a name
 * table, and may also be in a tab ring; adding and moving must keep these in step. Callbacks can
 * close menus in the middle of a walk, so Destroy merely queues a menu, and the next flush deletes
 * it.
 */
#include "UI/uiMenu.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiProgressBar.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiElement.h"
#include "UI/uiResource.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"

// Linked through pNext with the newest layer at the head. Updating, drawing and focus search look
// at the head alone; the layers below keep their menus linked and open until they come up again.
UiMenuLayer* uiMenu_pLayerStack = nullptr;
// Made when the first UIMENU_ONTOP menu opens. It is searched for focus before the stack and drawn
// after it, and pushing or popping stack layers leaves it in place.
UiMenuLayer* uiMenu_pOnTopLayer = nullptr;
// Closed menus waiting for uiMenu_FlushDeleted. They are chained through their own pNext, which is
// free for this use because Close has taken them out of their layer.
UiMenu* uiMenu_pDeleteList = nullptr;

// ---------------------------------------------------------------- tokens

int uiMenu_SplitToken(const char* pToken, char* pKey, size_t keySize, char* pValue, size_t valueSize)
{
    // Splits at the first '=' and returns 1 with both parts filled. A missing '=', an empty key or
    // value, or a part that does not fit its buffer with the closing zero gives 0: parts are
    // refused, not cut short.
    if (!pToken || !pKey || !pValue || keySize == 0 || valueSize == 0) return 0;
    pKey[0] = pValue[0] = 0;
    const char* pEq = std::strchr(pToken, '=');
    if (!pEq || pEq == pToken) return 0;
    size_t keyLen = static_cast<size_t>(pEq - pToken);
    if (keyLen >= keySize) return 0;
    const char* pVal = pEq + 1;
    // The value ends at a second '=', so "a=b=c" gives key "a" and value "b".
    size_t valueLen = std::strcspn(pVal, "=");
    if (valueLen == 0 || valueLen >= valueSize) return 0;
    std::memcpy(pKey, pToken, keyLen);
    pKey[keyLen] = 0;
    std::memcpy(pValue, pVal, valueLen);
    pValue[valueLen] = 0;
    return 1;
}

// Stops at the closing zero too, so for a blank string strtoll then converts nothing and the parse
// fails.
static const char* uiMenu_SkipSpace(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
    return p;
}

// Reads count decimal numbers separated by commas. Space is allowed before a number but not before
// a comma: "1, 2" is read and "1 ,2" is refused. Text after the last number is ignored, so
// "10,20,30" with count 2 gives 10 and 20. On failure the first entries of pOut may already be
// written, so use them only when 1 is returned.
int uiMenu_ParseInts(const char* pValue, int32_t* pOut, int count)
{
    if (!pValue || !pOut) return 0;
    const char* p = pValue;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ',') return 0;
            ++p;
        }
        p = uiMenu_SkipSpace(p);
        char* pEnd = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        long long v = std::strtoll(p, &pEnd, 10);
        if (pEnd == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
        pOut[i] = static_cast<int32_t>(v);
        p = pEnd;
    }
    return 1;
}

// A position beyond UIELEMENT_MAX_POS on either side is refused here, while SetPosition and
// AddQuad clamp it.
int uiMenu_ParsePos(const char* pValue, int32_t* pOut)
{
    if (!uiMenu_ParseInts(pValue, pOut, 2)) return 0;
    for (int i = 0; i < 2; ++i) {
        if (pOut[i] < -UIELEMENT_MAX_POS || pOut[i] > UIELEMENT_MAX_POS) return 0;
    }
    return 1;
}

// Base 0 lets the text choose its base: "0x10" gives 16 and "010" gives 8. The range covers signed
// and unsigned 32-bit values together, and negative ones wrap, so "-1" is stored as 0xFFFFFFFF.
int uiMenu_ParseInt(const char* pValue, uint32_t* pOut)
{
    if (!pValue || !pOut) return 0;
    const char* p = uiMenu_SkipSpace(pValue);
    char* pEnd = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &pEnd, 0);
    if (pEnd == p || errno == ERANGE || v < INT32_MIN || v > int64_t(UINT32_MAX)) return 0;
    *pOut = static_cast<uint32_t>(v);
    return 1;
}

// ---------------------------------------------------------------- quads

UiRect UiQuad::Rect() const
{
    // A quad of negative height extends downward from its position.
    // AddQuad bounds the fields, so neither sum nor negation can overflow.
    if (height < 0) return UiRect{x, y + height, width, -height};
    // For comparison, y 100 with height -20 gives y 80 with height 20 above. The width needs no
    // such turn once AddQuad has made a mirrored width positive.
    return UiRect{x, y, width, height};
}

// Clamps on both sides and keeps the sign, because a negative size has a meaning for AddQuad.
static int32_t uiMenu_ClampSize(int32_t v)
{
    return v < -UIELEMENT_MAX_SIZE ? -UIELEMENT_MAX_SIZE : v > UIELEMENT_MAX_SIZE ? UIELEMENT_MAX_SIZE : v;
}

// Clamps the quad, links it, works out its texture coordinates and widens the menu's bounds. From
// here the menu owns the quad and its bitmap, and the destructor frees both. Position, size and
// bitmap must be set beforehand, since the coordinates and bounds are computed from them here.
int UiMenu::AddQuad(UiQuad* pQuad)
{
    if (!pQuad) return 0;
    pQuad->x = uiElement_ClampPos(pQuad->x);
    pQuad->y = uiElement_ClampPos(pQuad->y);
    pQuad->width = uiMenu_ClampSize(pQuad->width);
    pQuad->height = uiMenu_ClampSize(pQuad->height);
    pQuad->pMenu = this;
    // Linked at the head, so the quad added last is drawn first and lies beneath those added
    // before it.
    pQuad->pNext = pFirstQuad;
    pFirstQuad = pQuad;
    // Without a bitmap, or with a zero dimension, 1 stands in so that the divisions below stay
    // defined.
    float W = pQuad->pBitmap && pQuad->pBitmap->width ? float(pQuad->pBitmap->width) : 1.0f;
    float H = pQuad->pBitmap && pQuad->pBitmap->height ? float(pQuad->pBitmap->height) : 1.0f;
    float uLeft, uRight, vBottom, vTop;
    // A width of 64 on a bitmap 128 wide runs u from 0 to 0.5. A width of -64 is stored as 64 with
    // u from 0.5 down to 0, so the picture is mirrored while x stays the left edge.
    if (pQuad->width >= 1) {
        uLeft = 0.0f;
        uRight = float(pQuad->width) / W;
    } else {
        pQuad->width = -pQuad->width;
        uLeft = float(pQuad->width) / W;
        uRight = 0.0f;
    }
    // Unlike the width, a negative height stays negative, and Rect and Draw depend on its sign. A
    // height of -64 on a bitmap 128 high gives v -0.5 at the quad's position and 0 at the other
    // end, 64 units lower.
    if (pQuad->height >= 1) {
        vBottom = 0.0f;
        vTop = float(pQuad->height) / H;
    } else {
        vBottom = float(pQuad->height) / H;
        vTop = 0.0f;
    }
    // The corners go bottom left, bottom right, top right, top left. Draw lists its points in the
    // same order, so the two must change together.
    pQuad->aUV[0][0] = uLeft;  pQuad->aUV[0][1] = vBottom;
    pQuad->aUV[1][0] = uRight; pQuad->aUV[1][1] = vBottom;
    pQuad->aUV[2][0] = uRight; pQuad->aUV[2][1] = vTop;
    pQuad->aUV[3][0] = uLeft;  pQuad->aUV[3][1] = vTop;
    // Makes the next Draw refresh the texture from the bitmap once.
    pQuad->flags |= UIQUAD_UPLOAD;
    UiRect r = pQuad->Rect();
    // No next quad means this is the first, so the bounds start from it instead of from old
    // values; later quads can only widen them.
    if (!pQuad->pNext) {
        minX = r.x; minY = r.y; maxX = r.x + r.width; maxY = r.y + r.height;
    } else {
        if (r.x < minX) minX = r.x;
        if (r.y < minY) minY = r.y;
        if (r.x + r.width > maxX) maxX = r.x + r.width;
        if (r.y + r.height > maxY) maxY = r.y + r.height;
    }
    // The bitmap of the quad added last decides the menu's pixel type, in place of the canvas type
    // set by the constructor.
    if (pQuad->pBitmap) pixelType = pQuad->pBitmap->pixelType;
    return 1;
}

// Applies one token to a quad and returns 1, or returns 0 and leaves the quad as it was when the
// key is unknown or the value is refused. It changes the plain fields alone; AddQuad derives the
// rest from them.
int uiMenu_ParseQuadKey(UiQuad* pQuad, const char* pToken)
{
    if (!pQuad) return 0;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v[2];
    if (!std::strcmp(key, "mat")) {
        // Elements composite into the quad's bitmap: it is the quad's own
        // copy, never the material shared by every menu that names it.
        RenderBitmap* pBitmap = uiResource_LoadPrivateMaterial(value);
        if (!pBitmap) return 0;
        // The old bitmap is released after the new one has loaded, so a failed load keeps the old
        // picture.
        uiResource_ReleaseMaterial(pQuad->pBitmap);
        pQuad->pBitmap = pBitmap;
        return 1;
    }
    if (!std::strcmp(key, "pos")) {
        if (!uiMenu_ParsePos(value, v)) return 0;
        pQuad->x = v[0];
        pQuad->y = v[1];
        return 1;
    }
    if (!std::strcmp(key, "size")) {
        if (!uiMenu_ParseInts(value, v, 2)) return 0;
        // Beyond this no quad texture coordinate or rectangle makes sense;
        // the negation of a mirrored width must not overflow either.
        if (v[0] < -UIELEMENT_MAX_SIZE || v[0] > UIELEMENT_MAX_SIZE || v[1] < -UIELEMENT_MAX_SIZE ||
            v[1] > UIELEMENT_MAX_SIZE)
            return 0;
        pQuad->width = v[0];
        pQuad->height = v[1];
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- menu life

UiMenu::UiMenu()
{
    // Holds until AddQuad receives a quad with a bitmap.
    pixelType = uiMain_GetCanvasPixelType();
}

// Out-of-range values are clamped, which keeps the later sums with quad and cursor positions
// small.
void UiMenu::SetPosition(int32_t newX, int32_t newY)
{
    x = uiElement_ClampPos(newX);
    y = uiElement_ClampPos(newY);
}

UiMenu::~UiMenu()
{
    // Closing comes first, so that pfnClose still finds the elements and quads and no layer keeps
    // a link to the menu.
    if (flags & UIMENU_OPEN) Close();
    // Elements first: their destructors read the quads and the table.
    while (pFirstElement) {
        UiElement* pElement = pFirstElement;
        delete pElement;
        if (pFirstElement == pElement) pFirstElement = pElement->pNext;
    }
    while (pFirstQuad) {
        UiQuad* pQuad = pFirstQuad;
        pFirstQuad = pQuad->pNext;
        uiResource_ReleaseMaterial(pQuad->pBitmap);
        delete pQuad;
    }
    if (flags & UIMENU_REGISTERED) uiResource_RemoveMenu(this);
    if (uiMain_pFocusMenu == this) uiMain_pFocusMenu = nullptr;
    if (uiMain_pHoverElement && uiMain_pHoverElement->pMenu == this) uiMain_pHoverElement = nullptr;
    if (pElementTable) stdHashtable_Destroy(pElementTable);
    pElementTable = nullptr;
}

// Returns a reference to the global pointer itself, so Open can fill an empty slot through it. An
// open menu's real layer is pLayer; changing UIMENU_ONTOP while it is open does not move it.
static UiMenuLayer*& uiMenu_LayerFor(const UiMenu* pMenu)
{
    return (pMenu->flags & UIMENU_ONTOP) ? uiMenu_pOnTopLayer : uiMenu_pLayerStack;
}

// Appends the menu to the end of its layer, where it is drawn last and searched first for focus.
// An already open menu is left where it is, not brought to the front.
void UiMenu::Open()
{
    if (flags & UIMENU_OPEN) return;
    // A queued menu uses pNext as its link in the delete list; linking it into a layer would break
    // that list.
    if (flags & UIMENU_DESTROYED) return;
    UiMenuLayer*& pSlot = uiMenu_LayerFor(this);
    if (!pSlot) pSlot = new UiMenuLayer();
    UiMenuLayer* pTarget = pSlot;
    // A modal menu takes the focus at once, without waiting for the search in the next
    // uiMenu_UpdateAll.
    if (flags & UIMENU_MODAL) uiMain_pFocusMenu = this;
    // Menus with the same non-zero visGroup replace each other within a layer; 0 means no group.
    // The walk must stop after the Close, which has cleared the links of p.
    if (visGroup) {
        for (UiMenu* p = pTarget->pFirst; p; p = p->pNext) {
            if (p->visGroup == visGroup) {
                if (p->flags & UIMENU_OPEN) p->Close();
                break;
            }
        }
    }
    pLayer = pTarget;
    pPrev = pTarget->pLast;
    pNext = nullptr;
    if (pTarget->pLast) pTarget->pLast->pNext = this;
    else pTarget->pFirst = this;
    pTarget->pLast = this;

    // Focus starts at the head of the tab ring, or is null when the ring is empty.
    pFocusElement = pTabRing;
    // Set before pfnOpen, so the callback sees an open menu and may even close it again.
    flags |= UIMENU_OPEN;
    if (pfnOpen) pfnOpen(this);
    // CallKeyHandler ignores keys until the first full Draw clears this flag.
    flags |= UIMENU_NOTDRAWN;
    if (music[0] && pfnMusic) pfnMusic(this, music);
}

// Takes the menu out of its layer's list and passes on modal focus. A second call does nothing,
// because pLayer is null by then.
void UiMenu::Unlink()
{
    UiMenuLayer* pL = pLayer;
    if (!pL) return;
    if (pPrev) pPrev->pNext = pNext;
    else if (pL->pFirst == this) pL->pFirst = pNext;
    if (pNext) pNext->pPrev = pPrev;
    else if (pL->pLast == this) pL->pLast = pPrev;
    pNext = pPrev = nullptr;
    pLayer = nullptr;
    // When a modal menu leaves, a modal one now at the end of the layer takes over the focus.
    // Otherwise, if this menu had the focus, it stays null until the next search.
    if (flags & UIMENU_MODAL) {
        if (uiMain_pFocusMenu == this) uiMain_pFocusMenu = nullptr;
        if (pL->pLast && (pL->pLast->flags & UIMENU_MODAL)) uiMain_pFocusMenu = pL->pLast;
    }
}

// Fade flags are dropped so a later Open does not resume an old fade. pfnClose comes last, when
// the menu is unlinked and no longer marked open, so the callback may open it again or call
// Destroy.
void UiMenu::Close()
{
    if (!(flags & UIMENU_OPEN)) return;
    flags &= ~(UIMENU_FADEIN | UIMENU_FADEOUT);
    Unlink();
    flags &= ~UIMENU_OPEN;
    if (uiMain_pFocusMenu == this) uiMain_pFocusMenu = nullptr;
    if (uiMain_pHoverElement && uiMain_pHoverElement->pMenu == this) uiMain_pHoverElement = nullptr;
    if (pfnClose) pfnClose(this);
}

// True for a menu in a layer that is being updated and drawn. UIMENU_OPEN alone does not say this,
// since it stays set when another layer is pushed on top.
bool UiMenu::IsOpen() const
{
    return pLayer && (pLayer == uiMenu_pLayerStack || pLayer == uiMenu_pOnTopLayer);
}

// The menu is still open but covered by a newer layer, so it is neither updated nor drawn.
bool UiMenu::IsBelowTopLayer() const
{
    return pLayer && pLayer != uiMenu_pLayerStack && pLayer != uiMenu_pOnTopLayer;
}

// Closes the menu now and leaves the delete to uiMenu_FlushDeleted, so a menu can destroy itself
// from its own callback while its code is still running.
void UiMenu::Destroy()
{
    if (flags & UIMENU_DESTROYED) return;  // already queued: queuing twice would free it twice
    // Set before Close, so that pfnClose can neither reopen the menu nor queue it again.
    flags |= UIMENU_DESTROYED;
    if (flags & UIMENU_OPEN) Close();
    pNext = uiMenu_pDeleteList;
    pPrev = nullptr;
    uiMenu_pDeleteList = this;
}

void uiMenu_FlushDeleted()
{
    uiElement_FlushDestroyed();
    // Each menu leaves the list before its delete and the head is read anew, so a menu queued by a
    // destructor is freed in the same flush.
    while (uiMenu_pDeleteList) {
        UiMenu* pMenu = uiMenu_pDeleteList;
        uiMenu_pDeleteList = pMenu->pNext;
        pMenu->pNext = nullptr;
        delete pMenu;
    }
}

// ---------------------------------------------------------------- layers

void uiMenu_PushLayer()
{
    // Covers the current layer with an empty one. The covered menus stay open and get no close
    // callback.
    UiMenuLayer* pNew = new UiMenuLayer();
    pNew->pNext = uiMenu_pLayerStack;
    uiMenu_pLayerStack = pNew;
    // The focus menu may belong to the layer just covered; the next search finds a new one.
    uiMain_pFocusMenu = nullptr;
}

static void uiMenu_CloseLayerMenus(UiMenuLayer* pLayer)
{
    // A close callback may open another menu into this layer; bound the walk.
    for (uint32_t guard = 0; pLayer->pFirst && guard < 100000; ++guard) {
        // The head is read anew each time, because Close unlinks the menu and its callback may
        // change the list.
        UiMenu* pMenu = pLayer->pFirst;
        if (pMenu->flags & UIMENU_OPEN) pMenu->Close();
        else pLayer->pFirst = pMenu->pNext;  // linked but not open: cannot happen, never loop on it
    }
}

// Closes the top layer's menus and brings back the layer below. With no layer it does nothing.
void uiMenu_PopLayer()
{
    UiMenuLayer* pTop = uiMenu_pLayerStack;
    if (!pTop) return;
    // Done while the layer is still the top one, so a stack menu opened by a close callback lands
    // in this layer and is closed too, not left in the layer below.
    uiMenu_CloseLayerMenus(pTop);
    uiMenu_pLayerStack = pTop->pNext;
    delete pTop;
    if (uiMenu_pLayerStack) {
        // Searches from the front for a menu with a music name and handler and starts that music
        // again; menus further back stay silent.
        for (UiMenu* p = uiMenu_pLayerStack->pLast; p; p = p->pPrev) {
            if (p->music[0] && p->pfnMusic) {
                p->pfnMusic(p, p->music);
                break;
            }
        }
    }
    uiMain_pFocusMenu = nullptr;
}

// Goes one layer at a time, so close callbacks run as usual and a layer's music may restart
// briefly before that layer is popped too.
void uiMenu_PopAllLayers()
{
    while (uiMenu_pLayerStack) uiMenu_PopLayer();
}

// The global is cleared after the menus are closed, so an on-top menu opened by a callback joins
// this layer and is closed with it. The next on-top Open makes a new layer.
void uiMenu_CloseOnTopLayer()
{
    UiMenuLayer* pLayer = uiMenu_pOnTopLayer;
    if (!pLayer) return;
    uiMenu_CloseLayerMenus(pLayer);
    uiMenu_pOnTopLayer = nullptr;
    delete pLayer;
}

// Gives the rearmost menu of the top layer, not the front one, or null when there is no layer or
// it is empty.
UiMenu* uiMenu_GetTopLayerMenu()
{
    return uiMenu_pLayerStack ? uiMenu_pLayerStack->pFirst : nullptr;
}

// ---------------------------------------------------------------- focus

void UiMenu::ComputeMouse()
{
    // The cursor is kept on the screen, but a float beyond the integer
    // range would not convert: bound it first, then subtract in 64 bits.
    auto toInt = [](float f) -> int64_t {
        // Written as a negation so that a NaN also takes this branch and never reaches the cast.
        if (!(f > -float(UIELEMENT_MAX_POS))) return -UIELEMENT_MAX_POS;
        if (f > float(UIELEMENT_MAX_POS)) return UIELEMENT_MAX_POS;
        return static_cast<int64_t>(f);
    };
    // The results are relative to the menu's corner, with y turned upward. With the cursor at y
    // 379 and the menu at y 20, mouseY is 479 - 20 - 379 = 80.
    mouseX = uiElement_ClampPos(toInt(uiCursor_vPos.x) - x);
    mouseY = uiElement_ClampPos(479 - int64_t(y) - toInt(uiCursor_vPos.y));
}

// Both edges count: x 10 with width 20 takes 10 to 30. The 64-bit sums cannot overflow, and a
// negative width matches nothing.
static bool uiMenu_PointIn(const UiRect& r, int32_t px, int32_t py)
{
    return px >= r.x && int64_t(px) <= int64_t(r.x) + r.width && py >= r.y && int64_t(py) <= int64_t(r.y) + r.height;
}

// Uses mouseX and mouseY as ComputeMouse last left them, so that must run first. With quads, they
// alone form the menu's area and an element reaching beyond them does not count; without quads,
// the whole element tree is tested, children included.
bool UiMenu::ContainsMouse() const
{
    if (pFirstQuad) {
        for (UiQuad* q = pFirstQuad; q; q = q->pNext) {
            if (uiMenu_PointIn(q->Rect(), mouseX, mouseY)) return true;
        }
        return false;
    }
    for (UiElement* e = NextElement(nullptr); e; e = NextElement(e)) {
        if (uiMenu_PointIn(e->Rect(), mouseX, mouseY)) return true;
    }
    return false;
}

// The frontmost modal menu wins wherever the cursor is, which blocks the rest of its layer.
// Without one, the frontmost menu under the cursor is taken, skipping those with UIMENU_NOFOCUS.
// Null means nothing was found.
UiMenu* uiMenu_FindFocusMenu(UiMenuLayer* pLayer)
{
    if (!pLayer) return nullptr;
    for (UiMenu* p = pLayer->pLast; p; p = p->pPrev) {
        if (p->flags & UIMENU_MODAL) return p;
    }
    for (UiMenu* p = pLayer->pLast; p; p = p->pPrev) {
        if (p->flags & UIMENU_NOFOCUS) continue;
        p->ComputeMouse();
        if (p->ContainsMouse()) return p;
    }
    return nullptr;
}

int uiMenu_UpdateAll()
{
    // Deleting happens here, before the walk, when the loops below hold no menu pointers yet.
    uiMenu_FlushDeleted();
    // The on-top layer comes first, so a modal menu there also blocks the stack.
    UiMenu* pFocus = uiMenu_FindFocusMenu(uiMenu_pOnTopLayer);
    if (!pFocus) pFocus = uiMenu_FindFocusMenu(uiMenu_pLayerStack);
    uiMain_pFocusMenu = pFocus;
    int n = 0;
    // Each layer is read when its turn comes: an update of the stack's menus
    // may free the on-top layer.
    for (int pass = 0; pass < 2; ++pass) {
        UiMenuLayer* pLayer = pass == 0 ? uiMenu_pLayerStack : uiMenu_pOnTopLayer;
        if (!pLayer) continue;
        for (UiMenu* p = pLayer->pFirst; p;) {
            // Stays readable after the update even if that menu was given to Destroy, because the
            // delete waits for the next flush.
            UiMenu* pNextMenu = p->pNext;
            p->Update();
            ++n;
            // An update may close (or reopen at the end) the menu itself, or
            // close the one after it: the walk goes on from the one that came
            // after it while that stays in the layer, else from the menu
            // itself, so no menu misses its frame.
            if (pNextMenu && pNextMenu->pLayer == pLayer) p = pNextMenu;
            else if (p->pLayer == pLayer) p = p->pNext;
            else p = nullptr;
        }
    }
    return n;
}

// Draws the stack's top layer first and the on-top layer over it, each from back to front, and
// returns the number of Draw calls made.
int uiMenu_DrawAll()
{
    int n = 0;
    for (UiMenuLayer* pLayer : {uiMenu_pLayerStack, uiMenu_pOnTopLayer}) {
        if (!pLayer) continue;
        for (UiMenu* p = pLayer->pFirst; p;) {
            UiMenu* pNextMenu = p->pNext;
            p->Draw(float(p->x), float(p->y));
            ++n;
            p = pNextMenu;
        }
    }
    return n;
}

// ---------------------------------------------------------------- elements

// A table of more entries than twice its buckets is rebuilt with about
// twice as many, so a lookup stays short however many elements a menu holds.
static StdHashtable* uiMenu_GrowTable(StdHashtable* pTable, const char* pName)
{
    // A table of 8 buckets with 16 entries is replaced by one created for 32. If the new table
    // cannot be made or filled, the old one is returned intact and just gets slower, so growing
    // never loses a name.
    if (pTable->numEntries < pTable->numBuckets * 2) return pTable;
    StdHashtable* pNew = stdHashtable_Create(pTable->numEntries * 2, pName);
    if (!pNew) return pTable;
    for (uint32_t b = 0; b < pTable->numBuckets; ++b) {
        for (StdHashtableNode* pNode = pTable->apBuckets[b]; pNode; pNode = pNode->pNext) {
            if (!stdHashtable_Insert(pNew, pNode->pKey, pNode->pValue)) {
                stdHashtable_Destroy(pNew);
                return pTable;
            }
        }
    }
    stdHashtable_Destroy(pTable);
    return pNew;
}

// Creates the table on first need and grows it before the insert. The flag is set after success,
// so it tells truly whether the element has an entry.
int UiMenu::InsertName(UiElement* pElement)
{
    if (!pElementTable) pElementTable = stdHashtable_Create(UIMENU_ELEMENT_TABLE_SIZE, name);
    if (!pElementTable) return 0;
    pElementTable = uiMenu_GrowTable(pElementTable, name);
    if (!stdHashtable_Insert(pElementTable, pElement->name, pElement)) return 0;
    pElement->flags |= UIELEMENT_IN_TABLE;
    return 1;
}

void UiMenu::LinkTopLevel(UiElement* pElement)
{
    if (pFirstElement) {
        pFirstElement->InsertAfter(pElement);
        return;
    }
    // Must come before the links are overwritten, or the old neighbours would still point at the
    // element.
    if (pElement->flags & UIELEMENT_IN_TREE) pElement->Detach();
    pFirstElement = pElement;
    pElement->pParent = pElement->pNext = pElement->pPrev = nullptr;
    pElement->flags |= UIELEMENT_IN_TREE | UIELEMENT_REDRAW;
    pElement->SetMenuTree(this);
    pElement->ComputeClipping();
}

// Adds an element under pParent, or at top level when that is null, and returns 1 on success. The
// checks come before the element is changed, so a refusal leaves it where it was. Names are unique
// within a menu, and an empty name is refused.
int UiMenu::AddElement(UiElement* pParent, UiElement* pElement)
{
    if (!pElement || !pElement->name[0]) return 0;
    void* pHeld = FindElement(pElement->name);
    if (pHeld == pElement) {
        // Already added (a layout's "parent" key adds the element at once):
        // a second add of the same element succeeds and changes nothing.
        return 1;
    }
    if (pHeld) return 0;
    // An element of another menu's table is moved, never entered in two.
    if ((pElement->flags & UIELEMENT_IN_TABLE) && pElement->pMenu != this) return 0;
    if (pElementTable && pElementTable->numEntries >= UIMENU_MAX_ELEMENTS) return 0;
    // The parent must already belong to this menu, or the tree would span two menus.
    if (pParent && (pParent == pElement || pParent->pMenu != this)) return 0;
    // The whole subtree comes along, so its deepest element must stay within the limit, not just
    // its root.
    if (pParent && uiElement_Depth(pParent) + 1 + uiElement_SubtreeHeight(pElement) > UIELEMENT_MAX_DEPTH) return 0;
    // Hanging an element below its own descendant would make a ring of parents, and walks such as
    // NextElement might never end.
    for (const UiElement* p = pParent; p; p = p->pParent) {
        if (p == pElement) return 0;
    }
    // The name goes in before the tree is touched, because this step can fail.
    if (!InsertName(pElement)) return 0;
    pElement->pMenu = this;
    if (pParent) pParent->AddChild(pElement);
    else LinkTopLevel(pElement);
    return 1;
}

// Moves an element with its whole subtree to a new parent, from this menu or another. The refusals
// all come first, so a return of 0 means nothing was moved. Within one menu the name table and tab
// ring stay as they are and the tree alone changes.
int UiMenu::MoveElement(UiElement* pParent, UiElement* pElement)
{
    if (!pElement || pParent == pElement) return 0;
    if (pParent && pParent->pMenu != this) return 0;
    for (const UiElement* p = pParent; p; p = p->pParent) {
        if (p == pElement) return 0;
    }
    if (pParent && uiElement_Depth(pParent) + 1 + uiElement_SubtreeHeight(pElement) > UIELEMENT_MAX_DEPTH) return 0;
    UiMenu* pOld = pElement->pMenu;
    // The moved elements with the tables they were in before the move, in
    // one list (one allocation for the usual element without children).
    struct Moved {
        UiElement* e;
        bool bInTable, bInRing;
    };
    auto moved = [](UiElement* e) {
        return Moved{e, (e->flags & UIELEMENT_IN_TABLE) != 0, (e->flags & UIELEMENT_IN_TABRING) != 0};
    };
    std::vector<Moved> subtree;
    subtree.push_back(moved(pElement));
    // The list grows while it is walked, which gathers the children level by level. It goes by
    // index because push_back may move the storage.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (UiElement* c = subtree[i].e->pFirstChild; c; c = c->pNext) subtree.push_back(moved(c));
    }
    size_t numNames = 0;
    // When changing menus, the names that were in the old table must all be free here. Elements
    // that were in no table are neither checked nor counted.
    for (const Moved& m : subtree) {
        if (pOld == this || !m.bInTable) continue;
        if (!m.e->name[0] || FindElement(m.e->name)) return 0;
        ++numNames;
    }
    if (pOld != this && numNames && pElementTable && pElementTable->numEntries + numNames > UIMENU_MAX_ELEMENTS) return 0;

    // Out of the old menu: focus, tab ring, table, then the tree.
    for (const Moved& m : subtree) {
        UiElement* e = m.e;
        // OnFocusLost runs while the element still belongs to the old menu. The table and ring
        // flags are cleared here, which is why they were recorded in the list beforehand.
        if (pOld && pOld != this) {
            if (pOld->pFocusElement == e) {
                e->OnFocusLost();
                pOld->pFocusElement = nullptr;
            }
            if (pOld->pMainElement == e) pOld->pMainElement = nullptr;
            e->RemoveFromTabRing();
            if (m.bInTable) pOld->RemoveElement(e);
        }
    }
    // A top-level element drew into the old menu's panel: what it leaves
    // there is given its ground back, or its last picture would stay on
    // that panel, drawn but dead.
    if (pOld && pOld != this && !pElement->pParent && !(pElement->flags & UIELEMENT_HIDDEN)) {
        if ((pElement->flags & UIELEMENT_CAPTURE_RESTORE) && pElement->pRestore)
            pElement->CopyToQuads(pElement->pRestore, false);
        else if (pElement->pHideImage)
            pElement->CopyToQuads(pElement->pHideImage, false);
    }
    // The old links go before the new ones are made. What was painted back above had to happen
    // while pMenu still named the old menu.
    pElement->Detach();
    pElement->pMenu = this;

    // Into this one.
    if (pOld != this) {
        for (const Moved& m : subtree) {
            if (m.bInTable) InsertName(m.e);  // checked above: the name is free
        }
    }
    if (pParent) pParent->AddChild(pElement);
    else LinkTopLevel(pElement);
    if (pOld != this) {
        // AddToTabRing refuses an element whose pMenu is not this menu, so this waits until the
        // subtree is linked in. The moved elements join the end of the ring, the root first.
        for (const Moved& m : subtree) {
            if (m.bInRing) AddToTabRing(m.e);
        }
        // One that takes the panel under it as its ground takes this menu's.
        if (!pParent && (pElement->flags & UIELEMENT_CAPTURE_RESTORE)) pElement->Refresh();
    }
    return 1;
}

// Takes the element out of the name table alone: it stays in the tree and is not deleted. The
// entry is looked up by the current name, so the name must not change while the element is in the
// table.
void UiMenu::RemoveElement(UiElement* pElement)
{
    if (!pElement) return;
    if (pElementTable) {
        StdHashtableNode* pNode = stdHashtable_FindNode(pElementTable, pElement->name);
        // The node must hold this very element; another one may be using the same name.
        if (pNode && pNode->pValue == pElement) stdHashtable_RemoveNode(pElementTable, pNode);
    }
    pElement->flags &= ~UIELEMENT_IN_TABLE;
}

UiElement* UiMenu::FindElement(const char* pName) const
{
    if (!pElementTable || !pName) return nullptr;
    return static_cast<UiElement*>(stdHashtable_Find(pElementTable, pName));
}

// The cast checks nothing at run time, so the type field decides. A name with another type gives
// null, and so does a scroll slider even when its type matches.
template <typename T>
static T* uiMenu_FindTyped(const UiMenu* pMenu, const char* pName, int32_t type)
{
    UiElement* p = pMenu->FindElement(pName);
    return (p && p->type == type && !p->bScrollSlider) ? static_cast<T*>(p) : nullptr;
}

UiButton* UiMenu::FindButton(const char* n) const { return uiMenu_FindTyped<UiButton>(this, n, UIELEMENTTYPE_BUTTON); }
UiTextBox* UiMenu::FindTextBox(const char* n) const { return uiMenu_FindTyped<UiTextBox>(this, n, UIELEMENTTYPE_TEXTBOX); }
UiCheckBox* UiMenu::FindCheckBox(const char* n) const { return uiMenu_FindTyped<UiCheckBox>(this, n, UIELEMENTTYPE_CHECKBOX); }
UiIconGrid* UiMenu::FindIconGrid(const char* n) const { return uiMenu_FindTyped<UiIconGrid>(this, n, UIELEMENTTYPE_ICONGRID); }
UiEdit* UiMenu::FindEdit(const char* n) const { return uiMenu_FindTyped<UiEdit>(this, n, UIELEMENTTYPE_EDIT); }
UiScrollBar* UiMenu::FindScrollBar(const char* n) const { return uiMenu_FindTyped<UiScrollBar>(this, n, UIELEMENTTYPE_SCROLLBAR); }
UiTextListBox* UiMenu::FindTextListBox(const char* n) const
{
    return uiMenu_FindTyped<UiTextListBox>(this, n, UIELEMENTTYPE_TEXTLISTBOX);
}
UiProgressBar* UiMenu::FindProgressBar(const char* n) const
{
    return uiMenu_FindTyped<UiProgressBar>(this, n, UIELEMENTTYPE_PROGRESSBAR);
}
UiImageArray* UiMenu::FindImageArray(const char* n) const
{
    return uiMenu_FindTyped<UiImageArray>(this, n, UIELEMENTTYPE_IMAGEARRAY);
}

// Walks the tree parent first: null starts it, then come the first child, the next sibling, or the
// next sibling of the nearest ancestor that has one. For A with children B and C, followed by D,
// the order is A, B, C, D, then null.
UiElement* UiMenu::NextElement(UiElement* pElement) const
{
    if (!pElement) return pFirstElement;
    if (pElement->pFirstChild) return pElement->pFirstChild;
    for (UiElement* p = pElement; p; p = p->pParent) {
        if (p->pNext) return p->pNext;
    }
    return nullptr;
}

int UiMenu::SetElementCallback(const char* pName, int index, void (*pfn)(UiElement*, int))
{
    UiElement* p = FindElement(pName);
    if (!p) return 0;
    p->SetCallback(index, pfn);
    return 1;
}

// Covers the elements in the tree at the time of the call; later ones do not get the callback.
// Returns how many were set.
int UiMenu::SetCallbackByType(int32_t elementType, int index, void (*pfn)(UiElement*, int))
{
    int n = 0;
    for (UiElement* e = NextElement(nullptr); e; e = NextElement(e)) {
        if (e->type == elementType) {
            e->SetCallback(index, pfn);
            ++n;
        }
    }
    return n;
}

// Null clears the focus, and an element of another menu is ignored. Setting the same element again
// sends no OnFocusLost.
void UiMenu::SetFocus(UiElement* pElement)
{
    if (pElement && pElement->pMenu != this) return;
    if (pFocusElement && pFocusElement != pElement) pFocusElement->OnFocusLost();
    pFocusElement = pElement;
}

// The ring is circular: pTabRing is its first element and pTabRing->pPrevTab its last, so
// appending needs no walk. A lone element points to itself both ways. Returns 0 for one already in
// a ring.
int UiMenu::AddToTabRing(UiElement* pElement)
{
    if (!pElement || pElement->pMenu != this || (pElement->flags & UIELEMENT_IN_TABRING)) return 0;
    if (!pTabRing) {
        pTabRing = pElement;
        pElement->pNextTab = pElement->pPrevTab = pElement;
    } else {
        UiElement* pLast = pTabRing->pPrevTab;
        pElement->pPrevTab = pLast;
        pElement->pNextTab = pTabRing;
        pLast->pNextTab = pElement;
        pTabRing->pPrevTab = pElement;
    }
    pElement->flags |= UIELEMENT_IN_TABRING;
    return 1;
}

void UiMenu::FocusNext()
{
    // Without a focused element in the ring the walk starts from the last one, so the first is
    // tried first.
    UiElement* pStart = pFocusElement && (pFocusElement->flags & UIELEMENT_IN_TABRING) ? pFocusElement : nullptr;
    if (!pStart) {
        if (!pTabRing) return;
        pStart = pTabRing->pPrevTab;
    }
    UiElement* p = pStart->pNextTab;
    // Skips hidden elements: in a ring A, B, C with the focus on A and B hidden, C is taken.
    // Coming back to the start leaves the focus alone, and the guard ends the walk in any case.
    for (uint32_t guard = 0; p && p != pStart && guard < 100000; ++guard, p = p->pNextTab) {
        if (!p->IsHidden()) break;
    }
    if (!p || p == pStart || p->IsHidden()) return;
    if (p->pMenu == this) SetFocus(p);
}

void UiMenu::FocusPrevious()
{
    // The mirror of FocusNext: without a focused element it starts from the first, so the last is
    // tried first.
    UiElement* pStart = pFocusElement && (pFocusElement->flags & UIELEMENT_IN_TABRING) ? pFocusElement : nullptr;
    if (!pStart) {
        if (!pTabRing) return;
        pStart = pTabRing;
    }
    UiElement* p = pStart->pPrevTab;
    for (uint32_t guard = 0; p && p != pStart && guard < 100000; ++guard, p = p->pPrevTab) {
        if (!p->IsHidden()) break;
    }
    if (!p || p == pStart || p->IsHidden()) return;
    if (p->pMenu == this) SetFocus(p);
}

// ---------------------------------------------------------------- keys

int UiMenu::ParseKey(const char* pToken)
{
    // Applies one token of a menu's description and returns 1, or 0 when the key is unknown or the
    // value is refused.
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v[2];
    if (!std::strcmp(key, "name")) {
        if (flags & UIMENU_REGISTERED) return 0;  // the name is its key in the resources
        stdString_Copy(name, sizeof name, value);
        return 1;
    }
    if (!std::strcmp(key, "pos")) {
        if (!uiMenu_ParsePos(value, v)) return 0;
        SetPosition(v[0], v[1]);
        return 1;
    }
    if (!std::strcmp(key, "dialog")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        // A dialog is modal and also goes to the on-top layer. The flag keys can set but not
        // clear: "dialog=0" does not undo an earlier "ontop=1".
        if (v[0]) flags |= UIMENU_MODAL | UIMENU_ONTOP;
        return 1;
    }
    if (!std::strcmp(key, "ontop")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        if (v[0]) flags |= UIMENU_ONTOP;
        return 1;
    }
    if (!std::strcmp(key, "visgroup")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        visGroup = v[0];
        return 1;
    }
    if (!std::strcmp(key, "music")) {
        stdString_Copy(music, sizeof music, value);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- frame

void UiMenu::CallKeyHandler()
{
    if (flags & UIMENU_NOTDRAWN) return;
    if (pfnKeyHandler) pfnKeyHandler(this);
}

int UiMenu::PlayMusic()
{
    if (!music[0] || !pfnMusic) return 0;
    pfnMusic(this, music);
    return 1;
}

// Opens the menu and fades it up to maxAlpha, or turns a running fade-out around. A menu already
// fully shown is left alone. The duration test also refuses NaN and zero, by which Update would
// divide.
void UiMenu::FadeIn(float duration)
{
    if ((flags & UIMENU_FADEIN) || !(duration > 0.0f)) return;
    if ((flags & UIMENU_OPEN) && IsOpen()) {
        if (!(flags & UIMENU_FADEOUT)) return;
        // Starts from the alpha shown now, so the turn makes no jump in brightness.
        fadeStart = curAlpha;
        fadeTarget = maxAlpha;
        fadeElapsed = 0.0f;
        fadeDuration = duration;
        flags = (flags & ~UIMENU_FADEOUT) | UIMENU_FADEIN;
        return;
    }
    Open();
    fadeStart = 0.0f;
    // Draw uses this until the first Update, so the menu does not flash at full alpha.
    curAlpha = 0.0f;
    fadeTarget = maxAlpha;
    fadeElapsed = 0.0f;
    fadeDuration = duration;
    flags |= UIMENU_FADEIN;
}

// The menu stays open and keeps updating while it fades; Update closes it at the end. A running
// fade-in is turned around from its current alpha, otherwise the fade starts at maxAlpha.
void UiMenu::FadeOut(float duration)
{
    if (!(flags & UIMENU_OPEN) || !IsOpen() || (flags & UIMENU_FADEOUT) || !(duration > 0.0f)) return;
    if (flags & UIMENU_FADEIN) {
        fadeStart = curAlpha;
        flags &= ~UIMENU_FADEIN;
    } else {
        fadeStart = maxAlpha;
        curAlpha = maxAlpha;
    }
    fadeTarget = 0.0f;
    fadeElapsed = 0.0f;
    fadeDuration = duration;
    flags |= UIMENU_FADEOUT;
}

void UiMenu::Update()
{
    if (!(flags & UIMENU_OPEN)) return;
    ComputeMouse();
    // Two passes, so that redrawing starts after all the elements have been updated and shows
    // changes they made to one another.
    for (UiElement* e = pFirstElement; e; e = e->pNext) UiElement::UpdateTree(e);
    for (UiElement* e = pFirstElement; e; e = e->pNext) UiElement::RedrawTree(e);
    if (pfnFrame) pfnFrame(this);
    if (flags & (UIMENU_FADEIN | UIMENU_FADEOUT)) {
        if (fadeElapsed < fadeDuration) {
            // Linear in time: from 0 to 200 over 0.5 seconds, 0.25 seconds in gives 100. The
            // elapsed time is added afterwards, so the first step shows fadeStart itself.
            curAlpha = fadeStart + (fadeTarget - fadeStart) * fadeElapsed / fadeDuration;
            fadeElapsed += stdClock.realDeltaSec;
        } else {
            bool bOut = (flags & UIMENU_FADEOUT) != 0;
            // With the flags gone DrawAlpha returns maxAlpha, so a fade-in ends exactly there even
            // if the last step fell short. bOut is read first because Close depends on it.
            flags &= ~(UIMENU_FADEIN | UIMENU_FADEOUT);
            if (bOut) Close();
        }
    }
}

// curAlpha counts during a fade alone; at other times it may hold a leftover value.
float UiMenu::DrawAlpha() const
{
    return (flags & (UIMENU_FADEIN | UIMENU_FADEOUT)) ? curAlpha : maxAlpha;
}

void UiMenu::Draw(float drawX, float drawY)
{
    bool bShadow = (flags & UIMENU_SHADOWPASS) != 0;
    // Draws the menu once more beforehand, 1.5 units left and down and nearly black, so the shadow
    // lies under the real picture. UIMENU_SHADOWPASS keeps the inner call from starting another
    // shadow.
    if ((flags & UIMENU_SHADOW) && !bShadow) {
        flags |= UIMENU_SHADOWPASS;
        Draw(drawX - 1.5f, drawY - 1.5f);
        flags &= ~UIMENU_SHADOWPASS;
    }
    float c = bShadow ? 16.0f : 255.0f;
    float alpha = DrawAlpha();
    for (UiQuad* q = pFirstQuad; q; q = q->pNext) {
        if (!q->pBitmap) continue;
        // Turns layout coordinates into the y-down ones of the polygons. With drawY 100, y 20 and
        // height 50, bottom is 360 and top is 310.
        float left = drawX + float(q->x), right = drawX + float(q->x) + float(q->width);
        float bottom = 480.0f - drawY - float(q->y), top = 480.0f - drawY - float(q->y) - float(q->height);
        float aPoints[12] = {left, bottom, 0, right, bottom, 0, right, top, 0, left, top, 0};
        float aUVs[8] = {q->aUV[0][0], q->aUV[0][1], q->aUV[1][0], q->aUV[1][1],
                         q->aUV[2][0], q->aUV[2][1], q->aUV[3][0], q->aUV[3][1]};
        // A bitmap without a texture gets one, and an existing handle is refreshed if the driver
        // offers that. The flag is then cleared, so this does not repeat every frame.
        if (q->flags & UIQUAD_UPLOAD) {
            if (!q->pBitmap->hTexture) q->pBitmap->Precache();
            if (funcTexture_RecacheHandle && q->pBitmap->hTexture) funcTexture_RecacheHandle(q->pBitmap->hTexture);
            q->flags &= ~UIQUAD_UPLOAD;
        }
        uiMain_DrawPolygon(aPoints, aUVs, 4, q->pBitmap, UIMAIN_RENDER_FLAGS, alpha, c, c, c);
    }
    // Left to the real pass, or a menu with a shadow would call pfnAfterDraw twice per Draw.
    if (!bShadow) {
        if (pfnAfterDraw) pfnAfterDraw(this);
        flags &= ~UIMENU_NOTDRAWN;
    }
}
