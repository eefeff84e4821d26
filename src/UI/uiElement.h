#pragma once
// The base of every widget: a rectangle of a menu with its own surface,
// arranged in a tree. Each frame an element hit-tests the mouse and may
// flash; when marked for redraw it repaints its surface and composites it
// into its parent's surface or, at the top level, into the bitmaps of the
// menu quads it overlaps.
//
// Positions are layout coordinates relative to the menu, y upward (y is the
// bottom edge). Bitmap rows are stored bottom row first, so a layout y maps
// straight onto a bitmap row.

#include <cstdint>

#include "UI/uiMain.h"

struct StdBitmap;
struct UiCursor;
struct UiQuad;
class UiMenu;
class UiTextBox;

enum UiElementType : int32_t {
    UIELEMENTTYPE_STATIC = 0,
    UIELEMENTTYPE_BUTTON = 1,
    UIELEMENTTYPE_TEXTBOX = 2,
    UIELEMENTTYPE_CHECKBOX = 3,
    UIELEMENTTYPE_ICON = 4,
    UIELEMENTTYPE_ICONGRID = 5,
    UIELEMENTTYPE_EDIT = 7,
    UIELEMENTTYPE_SCROLLBAR = 9,
    UIELEMENTTYPE_TEXTLISTBOX = 10,
    UIELEMENTTYPE_PROGRESSBAR = 11,
    UIELEMENTTYPE_IMAGEARRAY = 12,
};

enum : uint32_t {
    UIELEMENT_SELECTED = 0x1,
    UIELEMENT_CAPTURE_RESTORE = 0x2,
    UIELEMENT_TRANSPARENT = 0x4,
    UIELEMENT_CAPTURE_HIDE = 0x8,
    UIELEMENT_TEXT_REFRESHED = 0x100,
    UIELEMENT_HIDDEN = 0x200,
    UIELEMENT_REDRAW = 0x800,
    UIELEMENT_PAINT = 0x1000,
    UIELEMENT_EMPTY_SURFACE = 0x2000,
    UIELEMENT_REGISTERED = 0x4000,
    UIELEMENT_CLIPPED = 0x8000,
    UIELEMENT_IN_TABLE = 0x10000,
    UIELEMENT_IN_TREE = 0x20000,
    UIELEMENT_DISABLED = 0x80000,
    UIELEMENT_IN_TABRING = 0x100000,
    UIELEMENT_FLASHING = 0x200000,
    UIELEMENT_DESTROYED = 0x400000,
};
// Bits the toolkit keeps for its own bookkeeping; a layout's "flags" key
// cannot set them (a false "registered" or "in table" bit would make the
// destructor unregister a name the element never held).
constexpr uint32_t UIELEMENT_INTERNAL_FLAGS = UIELEMENT_REGISTERED | UIELEMENT_CLIPPED | UIELEMENT_IN_TABLE |
                                              UIELEMENT_IN_TREE | UIELEMENT_IN_TABRING | UIELEMENT_FLASHING |
                                              UIELEMENT_DESTROYED;

enum UiElementCallbackIndex : int {
    UICALLBACK_LEFTPRESS = 0,
    UICALLBACK_LEFTCLICK = 1,
    UICALLBACK_RIGHTPRESS = 2,
    UICALLBACK_RIGHTRELEASE = 3,
    UICALLBACK_DRAG = 5,
    UICALLBACK_DRAGSTART = 6,
    UICALLBACK_DROP = 7,
    UICALLBACK_FRAME = 8,
    UICALLBACK_CHAR = 9,
    UICALLBACK_REPAINTED = 10,
    UICALLBACK_PAINTED = 11,
    UIELEMENT_NUM_CALLBACKS = 12,
};

using UiElementCallback = void (*)(UiElement* pElement, int argument);
using UiHintCallback = void (*)(UiElement* pElement, UiTextBox* pTextBox, int argument);

constexpr uint32_t UIELEMENT_MAX_QUAD_OVERLAPS = 12;
constexpr uint32_t UIELEMENT_NAME_LEN = 32;
// Largest size a layout may give an element: the interface's own space (its
// surface is drawn into that space, so a larger one could never show more).
constexpr int32_t UIELEMENT_MAX_WIDTH = 640;
constexpr int32_t UIELEMENT_MAX_HEIGHT = 480;
// Largest side of a quad, and of the rectangles sums of sizes may make.
constexpr int32_t UIELEMENT_MAX_SIZE = 4096;
// Largest distance from the origin of a position (elements, quads, menus):
// sums of a few positions and sizes stay far inside 32 bits.
constexpr int32_t UIELEMENT_MAX_POS = 1 << 20;
// Deepest nesting of elements: a child deeper than this is refused.
constexpr int32_t UIELEMENT_MAX_DEPTH = 32;

struct UiQuadOverlap {
    UiQuad* pQuad;
    int32_t dstX, dstY, dstWidth, dstHeight;  // in the quad's bitmap
    int32_t srcX, srcY, srcWidth, srcHeight;  // in the element's surface
};

struct UiClipRect {
    int32_t dstX, dstY, width, height;  // in the parent's surface
    int32_t srcX, srcY;                 // in this element's surface
};

class UiElement {
public:
    UiElement();
    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    virtual void DrawContent();
    virtual void Paint();
    virtual ~UiElement();
    virtual void OnLeftPress();
    virtual void OnLeftClick();
    virtual void OnRightPress();
    virtual void OnRightRelease();
    virtual void OnDrag();
    virtual void OnDragStart();
    virtual void OnDrop();
    virtual void OnChar(int c);
    virtual void Update();
    virtual void Refresh();
    virtual int ParseKey(const char* pToken, UiMenu* pMenu);
    virtual void Detach();
    // The element stops being its menu's focus element (an edit hides its caret).
    virtual void OnFocusLost() {}

    // Deletes the element at the next menu update (or uiMenu_FlushDeleted):
    // safe from inside its own callbacks. Until then it is hidden and takes
    // no input; its menu or parent may still delete it first.
    void Destroy();
    bool IsDestroyed() const { return (flags & UIELEMENT_DESTROYED) != 0; }

    void SetCallback(int index, UiElementCallback pfn);
    void Callback(int index, int argument);
    void SetSelected(int bSelected);
    void SetPosition(int32_t newX, int32_t newY);
    void AddChild(UiElement* pChild);
    void InsertAfter(UiElement* pElement);
    void Hide();
    void Show();
    void HideAndRestore();
    void RemoveFromTabRing();
    void Flash(uint32_t period, uint32_t duration);
    void StopFlash();
    void ShowHint(UiTextBox* pTextBox, int argument);
    void CaptureHideImage();
    void SetColor16(int alpha, int red, int green, int blue);

    // Recomputes the clip rectangle in the parent or the quad overlaps.
    void ComputeClipping();
    // Gives the element and its subtree the menu.
    void SetMenuTree(UiMenu* pNewMenu);
    // Marks the element for redraw (its surface is repainted next pass).
    void Redraw() { flags |= UIELEMENT_REDRAW; }
    bool IsHidden() const { return (flags & UIELEMENT_HIDDEN) != 0; }
    bool IsHovered() const { return uiMain_pHoverElement == this; }
    UiRect Rect() const { return UiRect{x, y, width, height}; }
    // A new bitmap of the element's size in the menu's pixel format holding
    // what lies under the element; null for an element without a size.
    StdBitmap* Capture();
    // Makes a zeroed surface in the canvas pixel format (flag 0x2000);
    // nothing for an element without a size.
    void CreateEmptySurface();
    // The surface becomes a bitmap the element owns: released with the
    // element or when another surface replaces it.
    void SetOwnedSurface(StdBitmap* pBitmap);
    // The surface becomes a bitmap kept elsewhere (a button's state bitmap,
    // an image of an array): shown, never released as the surface.
    void SetBorrowedSurface(StdBitmap* pBitmap);
    // Hands an owned surface over to the caller, which must release it; the
    // element keeps showing it as borrowed. Null when the surface is borrowed.
    StdBitmap* TakeOwnedSurface();
    bool IsSurfaceBorrowed() const { return bSurfaceBorrowed; }
    // Resets the surface before a repaint (restore image or fill).
    void ResetSurface();
    // Copies the whole of a bitmap onto the overlapped quads.
    void CopyToQuads(StdBitmap* pBitmap, bool bTransparent);
    uint32_t MenuPixelType() const;

    // The redraw and composite pass of one element and its subtree.
    static void RedrawTree(UiElement* pElement);
    // Update of an element and, depth first, its subtree; hidden ones skipped.
    static void UpdateTree(UiElement* pElement);
    // The mouse part of the update alone, over the same subtree: over the
    // focus menu, the element's mouse position and the hover.
    static void TrackMouseTree(UiElement* pElement);
    void TrackMouse();

    uintptr_t userWord = 0;  // any use; a scroll bar keeps its owner here
    bool bScrollSlider = false;  // a slider shares type 9 with its bar
    UiHintCallback pfnHint = nullptr;
    uint32_t flashEnd = 0;
    uint32_t flashPeriod = 0;
    uint32_t flashTimer = 0;
    uint32_t flashState = 0;
    char name[UIELEMENT_NAME_LEN] = {};
    const char* pHintText = nullptr;
    int32_t type = UIELEMENTTYPE_STATIC;
    uint32_t flags = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    UiClipRect clip = {};
    int32_t mouseX = 0, mouseY = 0;
    uint16_t color = 0;
    StdBitmap* pSurface = nullptr;  // set through SetOwnedSurface or SetBorrowedSurface only
    StdBitmap* pRestore = nullptr;
    StdBitmap* pHideImage = nullptr;
    StdBitmap* pFlashImage = nullptr;
    UiMenu* pMenu = nullptr;
    UiCursor* pCursor = nullptr;
    UiElement* pParent = nullptr;
    UiElement* pNext = nullptr;
    UiElement* pPrev = nullptr;
    UiElement* pFirstChild = nullptr;
    UiElement* pNextTab = nullptr;
    UiElement* pPrevTab = nullptr;
    uint32_t numOverlaps = 0;
    UiQuadOverlap aOverlaps[UIELEMENT_MAX_QUAD_OVERLAPS] = {};
    UiElementCallback apfnCallbacks[UIELEMENT_NUM_CALLBACKS] = {};

private:
    bool bSurfaceBorrowed = false;
};

// Deletes every element queued by UiElement::Destroy.
void uiElement_FlushDestroyed();
// How many ancestors the element has (0 for a top-level element).
int32_t uiElement_Depth(const UiElement* pElement);
// How many levels of descendants it has (0 without children).
int32_t uiElement_SubtreeHeight(const UiElement* pElement);
// Bounds a coordinate computed in 64 bits to the position range.
int32_t uiElement_ClampPos(int64_t v);

// Copies a rectangle between two bitmaps of the same pixel size (32-bit copy
// for types 5 and 6, 16-bit otherwise), clipped to both real sizes; bitmaps
// of different pixel sizes are left alone.
void uiElement_Blit(StdBitmap* pDst, int x, int y, int w, int h, const StdBitmap* pSrc, int sx, int sy,
                    bool bTransparent);
// A view of a render bitmap's pixels as a StdBitmap for the blits.
StdBitmap uiElement_ViewOf(RenderBitmap* pBitmap);
