#pragma once
// The core of the widget toolkit: the 640 by 480 UI space and its scaling to
// the screen, the per-frame search for the focus menu and the hovered
// element, the dispatch of input events to elements, and textured polygons
// drawn through the raster driver.
//
// The cursor and the polygons use screen-style coordinates (y downward, 0 at
// the top); menus, quads and elements use layout coordinates (y upward from
// the bottom edge of the 480-unit space).

#include <cstdint>

struct RenderBitmap;
class UiElement;
class UiMenu;

constexpr float UIMAIN_WIDTH = 640.0f;
constexpr float UIMAIN_HEIGHT = 480.0f;
// Every toolkit polygon is drawn blended, with texture alpha, without depth writes, filtered.
constexpr uint32_t UIMAIN_RENDER_FLAGS = 11;
constexpr uint32_t UIMAIN_MAX_POLYGON_POINTS = 32;

// Pixel types of toolkit surfaces.
constexpr uint32_t UIMAIN_PIXEL_16 = 2;  // ARGB1555
constexpr uint32_t UIMAIN_PIXEL_32 = 5;  // ARGB8888

enum UiEvent : int {
    UIEVENT_LEFTPRESS = 0,
    UIEVENT_LEFTRELEASE = 1,
    UIEVENT_RIGHTPRESS = 2,
    UIEVENT_RIGHTRELEASE = 3,
    UIEVENT_DRAGGING = 5,
    UIEVENT_DRAGSTART = 6,
    UIEVENT_DROP = 7,
    UIEVENT_CHAR = 9,
    UIEVENT_HOVERCHANGED = 12,
};

// {x, y, width, height}; two rectangles overlap when their closed ranges
// [x, x + width] and [y, y + height] meet, touching edges included.
struct UiRect {
    int32_t x, y, width, height;
};

extern int uiMain_bStarted;
// The interface's 640x480 space on the screen: scaled evenly (the two scales
// are one) and centred, so a screen that is not 4:3 shows it with its own
// proportions and leaves the sides (or the top and bottom) to the world. A
// point of the space is at (x * scale + offset) in screen pixels.
extern float uiMain_fScaleX;
extern float uiMain_fScaleY;
extern float uiMain_fOffsetX;
extern float uiMain_fOffsetY;
extern UiMenu* uiMain_pFocusMenu;
extern UiElement* uiMain_pHoverElement;
extern UiElement* uiMain_pLastHover;
extern UiElement* uiMain_pPressedElement;
extern UiElement* uiMain_pDragElement;
extern UiElement* uiMain_pKeyFocus;

int uiMain_Startup();
int uiMain_Shutdown();
void uiMain_Update();
// The focus menu and the hovered element found again where the cursor is
// now, without the rest of the frame's update: the input step moves the
// cursor after the frame before updated the menus, and what it sends must
// go to what lies under the cursor, not to what lay there a frame ago.
void uiMain_UpdateHover();
int uiMain_Draw();
void uiMain_SetScreenSize(float width, float height);
// The interface's space to screen pixels and back.
float uiMain_ToScreenX(float x);
float uiMain_ToScreenY(float y);
float uiMain_FromScreenX(float px);
float uiMain_FromScreenY(float py);
void uiMain_HandleEvent(int code, int argument);
void uiMain_SetKeyFocus(UiElement* pElement);
UiElement* uiMain_GetKeyFocus();

// points: three floats per point (x, y, and a third), UI units with y down;
// uvs: two floats per point. Colour components are floats 0 to 255.
void uiMain_DrawPolygon(const float* pPoints, const float* pUVs, uint32_t count, RenderBitmap* pBitmap,
                        uint32_t renderFlags, float alpha, float red, float green, float blue);

int uiMain_RectsOverlap(const UiRect& a, const UiRect& b);
int uiMain_RectIntersect(UiRect* pOut, const UiRect& a, const UiRect& b);
void uiMain_RectUnion(UiRect* pOut, const UiRect& a, const UiRect& b);
int uiMain_ElementsOverlap(const UiElement* a, const UiElement* b);

// The pixel type of surfaces the toolkit makes: ARGB8888 when the canvas is
// in 32-bit mode, else ARGB1555.
uint32_t uiMain_GetCanvasPixelType();

// Called when an element or a menu goes away, so that no global keeps it.
void uiMain_ForgetElement(UiElement* pElement);
