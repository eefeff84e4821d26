/*
 * Keeps a tree of rectangular widgets, each with its own surface, and brings their pictures to the
 * bitmaps of the menu quads. Linking, moving or resizing an element recomputes where it overlaps
 * its parent or the quads, and painting and capturing then copy by those stored rectangles.
 * Setters only mark an element for redraw; RedrawTree later repaints marked surfaces, lets
 * children paint into their parent and passes the result up to the quads. Deletion is deferred
 * through a queue, so callbacks can destroy elements while a tree walk is running. Surfaces are
 * owned or borrowed, and only owned ones are released here.
 */
#include "UI/uiElement.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Gameutil/gameString.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

// ---------------------------------------------------------------- blits

static uint32_t uiElement_Bpp(const StdBitmap* pBitmap)
{
    return stdBitmap_BytesPerPixel(pBitmap->pixelType);
}

void uiElement_Blit(StdBitmap* pDst, int x, int y, int w, int h, const StdBitmap* pSrc, int sx, int sy,
                    bool bTransparent)
{
    if (!pDst || !pSrc || !pDst->pPixels || !pSrc->pPixels) return;
    uint32_t bpp = uiElement_Bpp(pDst);
    if (bpp != uiElement_Bpp(pSrc) || (bpp != 2 && bpp != 4)) return;
    if (bpp == 4) {
        if (bTransparent) stdBitmap_BlitTransparent32(pDst, x, y, w, h, pSrc, sx, sy);
        else stdBitmap_Blit32(pDst, x, y, w, h, pSrc, sx, sy);
    } else {
        if (bTransparent) stdBitmap_BlitTransparent16(pDst, x, y, w, h, pSrc, sx, sy);
        else stdBitmap_Blit16(pDst, x, y, w, h, pSrc, sx, sy);
    }
}

// The view shares the pixels and owns nothing, so it must not outlive the render bitmap or be
// released. A null bitmap gives a default view.
StdBitmap uiElement_ViewOf(RenderBitmap* pBitmap)
{
    StdBitmap view{};
    if (!pBitmap) return view;
    view.pixelType = pBitmap->pixelType;
    view.width = pBitmap->width;
    view.height = pBitmap->height;
    view.pPixels = pBitmap->pPixels;
    return view;
}

// ---------------------------------------------------------------- life

// Elements waiting for deletion, oldest first.
static std::vector<UiElement*> uiElement_destroyed;

// The sum is made in 64 bits by the caller and cut back here. With the limit of 1048576, a value
// of 2000000 becomes 1048576 and -5 stays -5.
int32_t uiElement_ClampPos(int64_t v)
{
    if (v < -int64_t(UIELEMENT_MAX_POS)) return -UIELEMENT_MAX_POS;
    if (v > int64_t(UIELEMENT_MAX_POS)) return UIELEMENT_MAX_POS;
    return int32_t(v);
}

void uiElement_FlushDestroyed()
{
    // A destructor may queue more (a callback of a child), and deleting an
    // element takes its queued children out of the queue.
    while (!uiElement_destroyed.empty()) {
        // The entry leaves the queue before the delete, because the destructor may change the
        // vector and would invalidate an iterator or reference held across it.
        UiElement* pElement = uiElement_destroyed.front();
        uiElement_destroyed.erase(uiElement_destroyed.begin());
        // With the flag cleared the destructor skips its search of the queue, where this element
        // no longer is.
        pElement->flags &= ~UIELEMENT_DESTROYED;
        delete pElement;
    }
    uiElement_destroyed.shrink_to_fit();
}

void UiElement::Destroy()
{
    if (flags & UIELEMENT_DESTROYED) return;  // queued once: deleting it twice would free it twice
    flags |= UIELEMENT_DESTROYED;
    // Hide comes first because it may pass the focus on through the menu; the next line only
    // clears a focus that is still here afterwards.
    Hide();
    if (pMenu && pMenu->pFocusElement == this) pMenu->pFocusElement = nullptr;
    uiMain_ForgetElement(this);
    uiElement_destroyed.push_back(this);
}

UiElement::UiElement() = default;

UiElement::~UiElement()
{
    // A set flag means the queue still holds this pointer. Left there, it would be deleted a
    // second time by uiElement_FlushDestroyed.
    if (flags & UIELEMENT_DESTROYED) {
        // Deleted by its menu or parent before the queue came to it.
        auto it = std::find(uiElement_destroyed.begin(), uiElement_destroyed.end(), this);
        if (it != uiElement_destroyed.end()) uiElement_destroyed.erase(it);
    }
    // Each child's destructor detaches it, which moves pFirstChild on to the next sibling, so the
    // loop takes the head until the list is empty.
    while (pFirstChild) {
        UiElement* pChild = pFirstChild;
        delete pChild;
        // A child whose destructor failed to unlink it would loop for ever.
        if (pFirstChild == pChild) pFirstChild = pChild->pNext;
    }
    // A borrowed surface belongs to someone else and is only forgotten; the three images below are
    // owned by the element and released with it.
    if (!bSurfaceBorrowed) uiResource_ReleaseBitmap(pSurface);
    pSurface = nullptr;
    uiResource_ReleaseBitmap(pRestore);
    uiResource_ReleaseBitmap(pHideImage);
    uiResource_ReleaseBitmap(pFlashImage);
    pRestore = pHideImage = pFlashImage = nullptr;
    if (flags & UIELEMENT_REGISTERED) uiResource_RemoveElement(this);
    // This must run before Detach, which may clear pMenu; without the menu the head of its tab
    // ring could not be moved off this element.
    RemoveFromTabRing();
    if (pMenu) {
        if (pMenu->pFocusElement == this) pMenu->pFocusElement = nullptr;
        if (pMenu->pMainElement == this) pMenu->pMainElement = nullptr;
    }
    UiElement::Detach();
    uiMain_ForgetElement(this);
    // Detach keeps pMenu for an element that is in the table, so the menu can still be reached
    // here to drop the entry.
    if ((flags & UIELEMENT_IN_TABLE) && pMenu) pMenu->RemoveElement(this);
}

void UiElement::SetCallback(int index, UiElementCallback pfn)
{
    // A null function is ignored, so a callback can be replaced through this method but not
    // removed.
    if (index < 0 || index >= UIELEMENT_NUM_CALLBACKS || !pfn) return;
    apfnCallbacks[index] = pfn;
}

void UiElement::Callback(int index, int argument)
{
    if (index < 0 || index >= UIELEMENT_NUM_CALLBACKS) return;
    if (apfnCallbacks[index]) apfnCallbacks[index](this, argument);
}

// ---------------------------------------------------------------- input

void UiElement::OnLeftPress() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_LEFTPRESS, 0); }
void UiElement::OnLeftClick() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_LEFTCLICK, 0); }
void UiElement::OnRightPress() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_RIGHTPRESS, 0); }
void UiElement::OnRightRelease() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_RIGHTRELEASE, 0); }
void UiElement::OnDrag() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_DRAG, 0); }
void UiElement::OnDragStart() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_DRAGSTART, 0); }
void UiElement::OnDrop() { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_DROP, 0); }
void UiElement::OnChar(int c) { if (!(flags & UIELEMENT_DISABLED)) Callback(UICALLBACK_CHAR, c); }

// ---------------------------------------------------------------- tree

static bool uiElement_IsAncestorOrSelf(const UiElement* pCandidate, const UiElement* pElement)
{
    for (const UiElement* p = pElement; p; p = p->pParent) {
        if (p == pCandidate) return true;
    }
    return false;
}

// Counts the parent links up to the top: an element inside a child of a top-level element has
// depth 2.
int32_t uiElement_Depth(const UiElement* pElement)
{
    int32_t depth = 0;
    for (const UiElement* p = pElement ? pElement->pParent : nullptr; p; p = p->pParent) ++depth;
    return depth;
}

// Takes the tallest child branch plus one, by recursion. The recursion stays shallow because
// AddChild bounds the depth of what it links.
int32_t uiElement_SubtreeHeight(const UiElement* pElement)
{
    int32_t height = 0;
    for (const UiElement* c = pElement ? pElement->pFirstChild : nullptr; c; c = c->pNext) {
        int32_t h = 1 + uiElement_SubtreeHeight(c);
        if (h > height) height = h;
    }
    return height;
}

void UiElement::SetMenuTree(UiMenu* pNewMenu)
{
    pMenu = pNewMenu;
    for (UiElement* p = pFirstChild; p; p = p->pNext) p->SetMenuTree(pNewMenu);
}

// The first child keeps its place at the head and a newcomer goes in right behind it: adding A, B
// and C in turn gives the list A, C, B. A refused child stays where it was, because both checks
// come before it is detached.
void UiElement::AddChild(UiElement* pChild)
{
    // A child that is this element or one of its ancestors would make a loop.
    if (!pChild || uiElement_IsAncestorOrSelf(pChild, this)) return;
    // The deepest descendant of the child decides. Under a parent of depth 31 a childless element
    // gives 31 + 1 + 0 = 32 and is accepted; one that brings a child of its own gives 33 and is
    // refused.
    if (uiElement_Depth(this) + 1 + uiElement_SubtreeHeight(pChild) > UIELEMENT_MAX_DEPTH) return;
    // Detaching comes before pFirstChild is read, since the child may already be in this very list
    // and its removal can change the head.
    if (pChild->flags & UIELEMENT_IN_TREE) pChild->Detach();
    if (!pFirstChild) {
        pFirstChild = pChild;
        pChild->pPrev = pChild->pNext = nullptr;
    } else {
        pChild->pPrev = pFirstChild;
        pChild->pNext = pFirstChild->pNext;
        if (pFirstChild->pNext) pFirstChild->pNext->pPrev = pChild;
        pFirstChild->pNext = pChild;
    }
    pChild->pParent = this;
    pChild->flags |= UIELEMENT_IN_TREE | UIELEMENT_REDRAW;
    pChild->SetMenuTree(pMenu);
    // Clipping needs the new parent and menu, so it follows the linking.
    pChild->ComputeClipping();
}

// Makes the element the next sibling of this one, with the same parent and menu. At the top level
// the parent is null and the element becomes a top-level one too.
void UiElement::InsertAfter(UiElement* pElement)
{
    if (!pElement || pElement == this || uiElement_IsAncestorOrSelf(pElement, this)) return;
    // If the element is already the next sibling, detaching it changes pNext, so pNext may only be
    // read after this. With A, B, C and B inserted after A, the detach makes A point to C and B
    // then goes back between them.
    if (pElement->flags & UIELEMENT_IN_TREE) pElement->Detach();
    pElement->pPrev = this;
    pElement->pNext = pNext;
    if (pNext) pNext->pPrev = pElement;
    pNext = pElement;
    pElement->pParent = pParent;
    pElement->flags |= UIELEMENT_IN_TREE | UIELEMENT_REDRAW;
    pElement->SetMenuTree(pMenu);
    pElement->ComputeClipping();
}

// Unlinks the element from its siblings and from its parent or, at the top level, from the menu's
// list. Its own children stay attached to it. The parent is redrawn because its surface still
// holds this element's pixels.
void UiElement::Detach()
{
    if (flags & UIELEMENT_IN_TREE) {
        if (pPrev) pPrev->pNext = pNext;
        if (pNext) pNext->pPrev = pPrev;
        if (pParent) {
            if (pParent->pFirstChild == this) pParent->pFirstChild = pNext;
            pParent->Redraw();
        } else if (pMenu && pMenu->pFirstElement == this) {
            pMenu->pFirstElement = pNext;
        }
    }
    pParent = pNext = pPrev = nullptr;
    numOverlaps = 0;
    // An element in the menu's table still needs the menu, as its destructor removes the entry
    // through it.
    if (!(flags & UIELEMENT_IN_TABLE)) pMenu = nullptr;
    flags &= ~(UIELEMENT_IN_TREE | UIELEMENT_CLIPPED);
}

// Positions of parent and child share one coordinate space, so a child is intersected with its
// parent directly. A child at x 90 with width 50 in a parent at x 100 with width 200 shows 40
// pixels: dstX is 0 in the parent and srcX is 10 in the child. Only the direct parent counts here;
// its own clip applies when it is painted in turn.
void UiElement::ComputeClipping()
{
    if (!(flags & UIELEMENT_IN_TREE)) return;
    UiRect i;
    if (pParent) {
        if (uiMain_RectIntersect(&i, Rect(), pParent->Rect())) {
            flags |= UIELEMENT_CLIPPED;
            clip = UiClipRect{i.x - pParent->x, i.y - pParent->y, i.width, i.height, i.x - x, i.y - y};
        } else {
            flags &= ~UIELEMENT_CLIPPED;
        }
        return;
    }
    numOverlaps = 0;
    if (!pMenu) return;
    // A top-level element can lie across several quads. With x 200 and width 100 over quads at x 0
    // and 256, each 256 wide, the first takes 56 pixels at dstX 200 from srcX 0 and the second 44
    // pixels at dstX 0 from srcX 56. Quads beyond the twelfth overlap are not recorded.
    for (UiQuad* pQuad = pMenu->pFirstQuad; pQuad && numOverlaps < UIELEMENT_MAX_QUAD_OVERLAPS; pQuad = pQuad->pNext) {
        UiRect q = pQuad->Rect();
        if (!uiMain_RectIntersect(&i, Rect(), q) || i.width <= 0 || i.height <= 0) continue;
        aOverlaps[numOverlaps++] = UiQuadOverlap{pQuad, i.x - q.x, i.y - q.y, i.width, i.height,
                                                 i.x - x, i.y - y, i.width, i.height};
    }
}

static void uiElement_MoveTree(UiElement* pElement, int64_t dx, int64_t dy)
{
    pElement->x = uiElement_ClampPos(pElement->x + dx);
    pElement->y = uiElement_ClampPos(pElement->y + dy);
    // The element's position is already updated here and its children are moved afterwards, so
    // each child is clipped against the place its parent has moved to.
    pElement->ComputeClipping();
    pElement->Redraw();
    if (pElement->pParent) pElement->pParent->Redraw();
    for (UiElement* p = pElement->pFirstChild; p; p = p->pNext) uiElement_MoveTree(p, dx, dy);
}

// Children hold menu coordinates rather than offsets, so the whole subtree is shifted by the
// difference. Moving an element from x 10 to 25 takes a child at 40 to 55.
void UiElement::SetPosition(int32_t newX, int32_t newY)
{
    uiElement_MoveTree(this, int64_t(uiElement_ClampPos(newX)) - x, int64_t(uiElement_ClampPos(newY)) - y);
}

void UiElement::SetSelected(int bSelected)
{
    if (bSelected) flags |= UIELEMENT_SELECTED;
    else flags &= ~UIELEMENT_SELECTED;
    Redraw();
}

void UiElement::Hide()
{
    flags |= UIELEMENT_HIDDEN;
    // The parent's surface still contains this element's picture and must be composed again
    // without it. A top-level element has no parent to do that; HideAndRestore covers it with the
    // captured ground.
    if (pParent) pParent->Redraw();
    if (pMenu && pMenu->pFocusElement == this) pMenu->FocusNext();
}

void UiElement::Show()
{
    flags &= ~UIELEMENT_HIDDEN;
    Redraw();
}

void UiElement::HideAndRestore()
{
    // For an element already hidden the quads may show something newer, which the old image would
    // overwrite.
    if (flags & UIELEMENT_HIDDEN) return;
    Hide();
    if (pHideImage) CopyToQuads(pHideImage, false);
}

// The ring is circular and doubly linked, and an element alone in it points to itself. If the
// menu's head leaves, the next element becomes the head, or null when none remains.
void UiElement::RemoveFromTabRing()
{
    if (!(flags & UIELEMENT_IN_TABRING)) return;
    UiElement* pHead = pMenu ? pMenu->pTabRing : nullptr;
    if (pNextTab == this || !pNextTab) {
        if (pMenu && pHead == this) pMenu->pTabRing = nullptr;
    } else {
        pPrevTab->pNextTab = pNextTab;
        pNextTab->pPrevTab = pPrevTab;
        if (pMenu && pHead == this) pMenu->pTabRing = pNextTab;
    }
    pNextTab = pPrevTab = nullptr;
    flags &= ~UIELEMENT_IN_TABRING;
}

// The state starts at 1, so the flash image shows with the next paint and not one period later.
// Without a surface, a flash image or a duration the call does nothing. The end is a point in game
// time.
void UiElement::Flash(uint32_t period, uint32_t duration)
{
    if (!pSurface || !pFlashImage || !duration) return;
    flashTimer = 0;
    flashState = 1;
    flashPeriod = period;
    flashEnd = stdClock.gameTime + duration;
    flags |= UIELEMENT_FLASHING | UIELEMENT_REDRAW;
}

void UiElement::StopFlash()
{
    if (!(flags & UIELEMENT_FLASHING)) return;
    flashState = 0;
    flags &= ~UIELEMENT_FLASHING;
    Redraw();
}

void UiElement::ShowHint(UiTextBox* pTextBox, int argument)
{
    // The callback takes precedence over the fixed text and is called even when there is no text
    // box.
    if (pfnHint) {
        pfnHint(this, pTextBox, argument);
    } else if (pHintText && pTextBox) {
        pTextBox->AddText(pHintText, 0);
    }
}

// Alpha comes first here but last in the conversion call. The result is kept as a 16-bit value,
// which ResetSurface uses as the ground of 16-bit surfaces.
void UiElement::SetColor16(int alpha, int red, int green, int blue)
{
    color = static_cast<uint16_t>(stdBitmap_ConvertColor(red, green, blue, alpha, STDBITMAP_ARGB1555));
}

// ---------------------------------------------------------------- surfaces

uint32_t UiElement::MenuPixelType() const
{
    return pMenu ? pMenu->pixelType : uiMain_GetCanvasPixelType();
}

void UiElement::SetOwnedSurface(StdBitmap* pBitmap)
{
    // Passing the bitmap already shown must not release it; the call then only turns a borrowed
    // surface into an owned one.
    if (pSurface != pBitmap && !bSurfaceBorrowed) uiResource_ReleaseBitmap(pSurface);
    pSurface = pBitmap;
    bSurfaceBorrowed = false;
}

// Whoever lends the bitmap must keep it alive while it is shown. Null clears the surface and
// leaves the element not borrowing.
void UiElement::SetBorrowedSurface(StdBitmap* pBitmap)
{
    if (pSurface != pBitmap && !bSurfaceBorrowed) uiResource_ReleaseBitmap(pSurface);
    pSurface = pBitmap;
    bSurfaceBorrowed = pBitmap != nullptr;
}

// Only the ownership mark changes, so the picture stays. A second call returns null, which keeps
// two callers from both releasing the same bitmap.
StdBitmap* UiElement::TakeOwnedSurface()
{
    if (!pSurface || bSurfaceBorrowed) return nullptr;
    bSurfaceBorrowed = true;
    return pSurface;
}

// If the size is out of range or the allocation fails, the old surface and its flags remain as
// they were.
void UiElement::CreateEmptySurface()
{
    if (width < 1 || height < 1 || width > UIELEMENT_MAX_WIDTH || height > UIELEMENT_MAX_HEIGHT) return;
    StdBitmap* pNew = stdBitmap_CreateFilled(width, height, 0, 0, 0, 0, uiMain_GetCanvasPixelType());
    if (!pNew) return;
    SetOwnedSurface(pNew);
    flags |= UIELEMENT_EMPTY_SURFACE;
}

// The same rectangles as for painting are used in the opposite direction: the dst side is read and
// the src side written. Parts outside the parent or the quads keep the zero fill. It copies what
// is there at the moment, so the element's own picture is included if it was painted before. The
// caller owns the result.
StdBitmap* UiElement::Capture()
{
    if (width < 1 || height < 1 || width > UIELEMENT_MAX_WIDTH || height > UIELEMENT_MAX_HEIGHT) return nullptr;
    StdBitmap* pCapture = stdBitmap_CreateFilled(width, height, 0, 0, 0, 0, MenuPixelType());
    if (!pCapture) return nullptr;
    if (pParent) {
        if ((flags & UIELEMENT_CLIPPED) && pParent->pSurface) {
            uiElement_Blit(pCapture, clip.srcX, clip.srcY, clip.width, clip.height, pParent->pSurface, clip.dstX,
                           clip.dstY, false);
        }
    } else {
        for (uint32_t i = 0; i < numOverlaps; ++i) {
            const UiQuadOverlap& o = aOverlaps[i];
            if (!o.pQuad || !o.pQuad->pBitmap) continue;
            StdBitmap view = uiElement_ViewOf(o.pQuad->pBitmap);
            uiElement_Blit(pCapture, o.srcX, o.srcY, o.srcWidth, o.srcHeight, &view, o.dstX, o.dstY, false);
        }
    }
    return pCapture;
}

void UiElement::CaptureHideImage()
{
    StdBitmap* pNew = Capture();
    uiResource_ReleaseBitmap(pHideImage);
    pHideImage = pNew;
}

void UiElement::ResetSurface()
{
    if (!pSurface || !pSurface->pPixels) return;
    if (pRestore) {
        // Clipped to both real sizes: a restore image of another size than
        // the surface is never read or written past its edges.
        uiElement_Blit(pSurface, 0, 0, pSurface->width, pSurface->height, pRestore, 0, 0, false);
        return;
    }
    // Without a restore image only a surface marked as empty is wiped. A loaded bitmap is kept,
    // and new content is drawn over it.
    if (!(flags & UIELEMENT_EMPTY_SURFACE)) return;
    size_t count = size_t(pSurface->width) * pSurface->height;
    uint32_t bpp = stdBitmap_BytesPerPixel(pSurface->pixelType);
    uint8_t* p = pSurface->pPixels;
    if (bpp == 4) {
        // A see-through element's blank ground must be skipped when it is
        // copied, as the 16-bit ground (its top bit clear) is: clear alpha
        // there, opaque black elsewhere.
        const uint8_t alpha = (flags & UIELEMENT_TRANSPARENT) ? 0 : 0xFF;
        for (size_t i = 0; i < count; ++i, p += 4) { p[0] = 0; p[1] = 0; p[2] = 0; p[3] = alpha; }
    } else if (bpp == 2) {
        // The colour is stored low byte first: 0x7C1F is written as 0x1F, 0x7C.
        for (size_t i = 0; i < count; ++i, p += 2) { p[0] = color & 0xFF; p[1] = color >> 8; }
    }
}

void UiElement::CopyToQuads(StdBitmap* pBitmap, bool bTransparent)
{
    if (!pBitmap) return;
    for (uint32_t i = 0; i < numOverlaps; ++i) {
        const UiQuadOverlap& o = aOverlaps[i];
        if (!o.pQuad || !o.pQuad->pBitmap) continue;
        StdBitmap view = uiElement_ViewOf(o.pQuad->pBitmap);
        uiElement_Blit(&view, o.dstX, o.dstY, o.dstWidth, o.dstHeight, pBitmap, o.srcX, o.srcY, bTransparent);
        // The flag records that the quad's bitmap has changed.
        o.pQuad->flags |= UIQUAD_UPLOAD;
    }
}

void UiElement::DrawContent() {}

void UiElement::Paint()
{
    if (!pSurface) return;
    // An element outside the tree is painted only when it was marked for it.
    if (!(flags & (UIELEMENT_IN_TREE | UIELEMENT_PAINT))) return;
    bool bTransparent = (flags & UIELEMENT_TRANSPARENT) != 0;
    if (pParent) {
        if (pParent->pSurface && (flags & UIELEMENT_CLIPPED)) {
            uiElement_Blit(pParent->pSurface, clip.dstX, clip.dstY, clip.width, clip.height, pSurface, clip.srcX,
                           clip.srcY, bTransparent);
            // The parent's surface has changed, so it must be painted too. RedrawTree checks this
            // flag on the parent after its children, which carries a change up to the quads in a
            // single pass.
            pParent->flags |= UIELEMENT_PAINT;
        }
    } else {
        // A see-through element lays only its inked pixels on the quads, so
        // the picture it showed before stays wherever the new one is clear:
        // the ground it captured (flag 0x8) goes back under it first.
        if (bTransparent && pHideImage) CopyToQuads(pHideImage, false);
        CopyToQuads(pSurface, bTransparent);
    }
    Callback(UICALLBACK_PAINTED, 0);
    // The flash image goes on last and straight to the quads, so it lies over the surface and over
    // anything the painted callback drew there. The surface itself stays unchanged, and a repaint
    // without it ends the flash.
    if ((flags & UIELEMENT_FLASHING) && flashState && pFlashImage) CopyToQuads(pFlashImage, true);
}

void UiElement::RedrawTree(UiElement* pElement)
{
    if (!pElement || (pElement->flags & UIELEMENT_HIDDEN)) return;
    // A see-through child lays only its inked pixels on this surface, so
    // its old picture would stay wherever the new one is clear: this element
    // is drawn again under it (its ground, its content, then every child).
    if (!(pElement->flags & UIELEMENT_REDRAW)) {
        // The mask picks the direct children that are both marked and see-through but not hidden.
        // One is enough, since redrawing this element makes all its children paint again.
        constexpr uint32_t bits = UIELEMENT_REDRAW | UIELEMENT_TRANSPARENT | UIELEMENT_HIDDEN;
        for (UiElement* p = pElement->pFirstChild; p; p = p->pNext)
            if ((p->flags & bits) == (UIELEMENT_REDRAW | UIELEMENT_TRANSPARENT)) {
                pElement->Redraw();
                break;
            }
    }
    if (pElement->flags & UIELEMENT_REDRAW) {
        // Resetting the surface wipes the children's pixels from it. Children that did not change
        // are only composited again from their own surfaces, not redrawn.
        for (UiElement* p = pElement->pFirstChild; p; p = p->pNext) p->flags |= UIELEMENT_PAINT;
        pElement->ResetSurface();
        pElement->DrawContent();
        pElement->Callback(UICALLBACK_REPAINTED, 0);
        // Cleared after the content and the callback, so a Redraw that either of them asks for on
        // this element is dropped and does not cause a repaint every frame.
        pElement->flags &= ~UIELEMENT_REDRAW;
        pElement->flags |= UIELEMENT_PAINT;
    }
    // Children come before the element's own Paint, because they write into its surface and that
    // surface must be complete when it is copied upward.
    for (UiElement* p = pElement->pFirstChild; p; p = p->pNext) RedrawTree(p);
    if (pElement->flags & UIELEMENT_PAINT) {
        pElement->Paint();
        pElement->flags &= ~UIELEMENT_PAINT;
    }
}

void UiElement::UpdateTree(UiElement* pElement)
{
    if (!pElement || (pElement->flags & UIELEMENT_HIDDEN)) return;
    pElement->Update();
    // Hidden by its own update (or destroyed in a callback): its subtree waits.
    if (pElement->flags & UIELEMENT_HIDDEN) return;
    // The next link is read after the child's update, so a callback must use Destroy and not
    // delete the child: the queue keeps it in memory and in the list during the walk.
    for (UiElement* p = pElement->pFirstChild; p; p = p->pNext) UpdateTree(p);
}

void UiElement::TrackMouseTree(UiElement* pElement)
{
    if (!pElement || (pElement->flags & UIELEMENT_HIDDEN)) return;
    pElement->TrackMouse();
    for (UiElement* p = pElement->pFirstChild; p; p = p->pNext) TrackMouseTree(p);
}

// ---------------------------------------------------------------- frame

void UiElement::TrackMouse()
{
    if (!pMenu || pMenu != uiMain_pFocusMenu) return;
    int64_t mx = int64_t(pMenu->mouseX) - x, my = int64_t(pMenu->mouseY) - y;
    mouseX = uiElement_ClampPos(mx);
    mouseY = uiElement_ClampPos(my);
    if (!(pMenu->flags & UIMENU_NOHOVER) && mx >= 0 && mx <= width && my >= 0 && my <= height) {
        // A later call overwrites an earlier one. Parents are visited before their children, so a
        // child under the mouse wins over its parent, and a later sibling over an earlier one.
        uiMain_pHoverElement = this;
        if (pCursor) uiCursor_Set(pCursor);
    }
}

void UiElement::Update()
{
    if (flags & UIELEMENT_HIDDEN) return;
    TrackMouse();
    if (flags & UIELEMENT_FLASHING) {
        if (stdClock.gameTime < flashEnd) {
            // A paused game holds the flash where it is.
            if (!stdClock.gamePaused) {
                // Game time is summed until it passes the period, and the rest is dropped. With a
                // period of 100 and steps of 40 the timer reads 40, 80, 120 and the state flips at
                // the third update.
                flashTimer += stdClock.gameDelta;
                if (flashTimer > flashPeriod) {
                    flashTimer = 0;
                    flashState ^= 1;
                    Redraw();
                }
            }
        } else {
            // State and flag are cleared before the redraw, so the final paint leaves the flash
            // image out.
            flashState = 0;
            flags &= ~UIELEMENT_FLASHING;
            Redraw();
        }
    }
    // The frame callback also runs for disabled elements, unlike the input callbacks. It comes
    // last, so it sees this frame's mouse position and flash state.
    Callback(UICALLBACK_FRAME, 0);
}

// With the capture flag, the ground under the element becomes both its restore image and, as a
// separate copy, its surface. Two bitmaps are needed because drawing changes the surface while the
// restore image must stay clean for ResetSurface. If the capture fails, both end up null.
void UiElement::Refresh()
{
    if (flags & UIELEMENT_CAPTURE_HIDE) CaptureHideImage();
    if (flags & UIELEMENT_CAPTURE_RESTORE) {
        StdBitmap* pNew = Capture();
        uiResource_ReleaseBitmap(pRestore);
        pRestore = pNew;
        SetOwnedSurface(pRestore ? uiResource_CopyBitmap(pRestore) : nullptr);
        Redraw();
        return;
    }
    // An element given only a restore image gets a copy of it as its surface; an existing surface
    // is kept.
    if (pRestore && !pSurface) SetOwnedSurface(uiResource_CopyBitmap(pRestore));
    Redraw();
}

// ---------------------------------------------------------------- keys

static int uiElement_LoadImage(StdBitmap** ppSlot, const char* pName, uint32_t pixelType)
{
    // The new image is loaded before the old one is released, so a failed load leaves the slot as
    // it was.
    StdBitmap* pNew = uiResource_LoadBitmap(pName, pixelType);
    if (!pNew) return 0;
    uiResource_ReleaseBitmap(*ppSlot);
    *ppSlot = pNew;
    return 1;
}

// Applies one key and value of a layout and returns 1 when it took effect, or 0 for a malformed
// token, a bad value or an unknown key. Some keys depend on order: the name must be given before
// the element is entered in a table.
int UiElement::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v[4];
    uint32_t u;
    if (!std::strcmp(key, "name")) {
        // The name is the key of the tables it is entered in.
        if (flags & (UIELEMENT_IN_TABLE | UIELEMENT_REGISTERED)) return 0;
        stdString_Copy(name, sizeof name, value);
        return 1;
    }
    if (!std::strcmp(key, "pos")) {
        if (!uiMenu_ParsePos(value, v)) return 0;
        // Inside the tree the children must move along and the clipping must follow. Outside it
        // the numbers are just stored, and AddChild or InsertAfter computes the clipping on
        // linking.
        if (flags & UIELEMENT_IN_TREE) SetPosition(v[0], v[1]);
        else { x = v[0]; y = v[1]; }
        return 1;
    }
    if (!std::strcmp(key, "size")) {
        if (!uiMenu_ParseInts(value, v, 2)) return 0;
        if (v[0] < 0 || v[1] < 0 || v[0] > UIELEMENT_MAX_WIDTH || v[1] > UIELEMENT_MAX_HEIGHT) return 0;
        width = v[0];
        height = v[1];
        ComputeClipping();
        return 1;
    }
    if (!std::strcmp(key, "color")) {
        if (!uiMenu_ParseInts(value, v, 4)) return 0;
        SetColor16(v[0], v[1], v[2], v[3]);
        return 1;
    }
    if (!std::strcmp(key, "bitmap")) {
        StdBitmap* pLoaded = uiResource_LoadBitmap(value, MenuPixelType());
        if (!pLoaded) return 0;
        // The surface is drawn into (text, fills, children): it is the
        // element's own copy, never the shared bitmap of that name.
        StdBitmap* pOwn = uiResource_CopyBitmap(pLoaded);
        uiResource_ReleaseBitmap(pLoaded);
        if (!pOwn) return 0;
        SetOwnedSurface(pOwn);
        return 1;
    }
    if (!std::strcmp(key, "restore")) return uiElement_LoadImage(&pRestore, value, MenuPixelType());
    if (!std::strcmp(key, "hide")) return uiElement_LoadImage(&pHideImage, value, MenuPixelType());
    if (!std::strcmp(key, "flash")) return uiElement_LoadImage(&pFlashImage, value, MenuPixelType());
    if (!std::strcmp(key, "parent")) {
        // The menu being built is preferred, since the element may not have a menu of its own yet.
        UiMenu* pTarget = pBuildMenu ? pBuildMenu : pMenu;
        if (!pTarget) return 0;
        UiElement* pParentElement = pTarget->FindElement(value);
        if (!pParentElement) return 0;
        return pTarget->AddElement(pParentElement, this);
    }
    if (!std::strcmp(key, "flags")) {
        if (!uiMenu_ParseInt(value, &u)) return 0;
        // Bits are only added, never cleared, and internal ones are masked out: 0x4200 sets hidden
        // (0x200) but not registered (0x4000).
        flags |= u & ~UIELEMENT_INTERNAL_FLAGS;
        return 1;
    }
    if (!std::strcmp(key, "hintstring")) {
        // Only the pointer is kept and it is not released here, so the string must live as long as
        // the element uses it.
        pHintText = gameString_Get(value);
        return 1;
    }
    if (!std::strcmp(key, "key")) {
        // Read as "flags" is: decimal, 0x hexadecimal or 0 octal.
        if (!uiMenu_ParseInt(value, &u)) return 0;
        UiMenu* pTarget = pBuildMenu ? pBuildMenu : pMenu;
        // A nonzero value enters the element in the tab ring; the number itself is not stored. The
        // flag test keeps it from being linked twice, which would break the ring.
        if (u && pTarget && !(flags & UIELEMENT_IN_TABRING)) pTarget->AddToTabRing(this);
        return 1;
    }
    return 0;
}
