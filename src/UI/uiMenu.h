#pragma once
// Menus: one screen or pane of background quads and a tree of elements,
// placed in the 640 by 480 UI space. Open menus live in layers: a stack of
// which only the top layer is shown and updated, and one on-top layer for
// dialogs and overlays. Closed menus are deleted through a deferred queue so
// that a menu may destroy itself from inside its own callbacks.

#include <cstddef>
#include <cstdint>

#include "UI/uiMain.h"

struct RenderBitmap;
struct StdHashtable;
class UiElement;
class UiButton;
class UiTextBox;
class UiCheckBox;
class UiIconGrid;
class UiEdit;
class UiScrollBar;
class UiTextListBox;
class UiProgressBar;
class UiImageArray;
class UiMenu;

enum : uint32_t {
    UIMENU_OPEN = 0x1,
    UIMENU_MODAL = 0x2,
    UIMENU_REGISTERED = 0x4,
    UIMENU_DESTROYED = 0x8,
    UIMENU_NOHOVER = 0x10,
    UIMENU_FADEOUT = 0x20,
    UIMENU_FADEIN = 0x40,
    UIMENU_NOFOCUS = 0x80,
    UIMENU_ONTOP = 0x100,
    UIMENU_SHADOW = 0x200,
    UIMENU_SHADOWPASS = 0x400,
    UIMENU_NOTDRAWN = 0x800,
};

constexpr uint32_t UIQUAD_UPLOAD = 0x1;

constexpr size_t UIMENU_NAME_LEN = 32;
constexpr size_t UIMENU_MUSIC_LEN = 128;
constexpr uint32_t UIMENU_ELEMENT_TABLE_SIZE = 32;
// Most elements one menu holds; further adds are refused.
constexpr uint32_t UIMENU_MAX_ELEMENTS = 8192;
// Bounds of one layout token's key and value (a longer one is refused).
constexpr size_t UIMENU_KEY_LEN = 64;
constexpr size_t UIMENU_VALUE_LEN = 256;

using UiMenuCallback = void (*)(UiMenu* pMenu);
using UiMenuMusicCallback = void (*)(UiMenu* pMenu, const char* pMusic);
using UiMenuEventFilter = void (*)(UiElement* pHover, int code);

struct UiQuad {
    uint32_t flags = 0;
    RenderBitmap* pBitmap = nullptr;
    UiMenu* pMenu = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    float aUV[4][2] = {};  // bottom-left, bottom-right, top-right, top-left
    UiQuad* pNext = nullptr;

    UiRect Rect() const;
};

struct UiMenuLayer {
    UiMenu* pFirst = nullptr;
    UiMenu* pLast = nullptr;
    UiMenuLayer* pNext = nullptr;  // the next lower layer
};

extern UiMenuLayer* uiMenu_pLayerStack;
extern UiMenuLayer* uiMenu_pOnTopLayer;
extern UiMenu* uiMenu_pDeleteList;

class UiMenu {
public:
    UiMenu();
    ~UiMenu();
    UiMenu(const UiMenu&) = delete;
    UiMenu& operator=(const UiMenu&) = delete;

    void SetPosition(int32_t newX, int32_t newY);
    void Open();
    void Close();
    bool IsOpen() const;
    bool IsBelowTopLayer() const;
    void Destroy();

    int AddQuad(UiQuad* pQuad);
    int ParseKey(const char* pToken);
    int AddElement(UiElement* pParent, UiElement* pElement);
    void RemoveElement(UiElement* pElement);
    // Moves an element and its subtree out of the menu that holds it (or
    // from elsewhere in this one) to this menu, under pParent (an element of
    // this menu) or at the top level: out of the old menu's element table,
    // tab ring and focus, into this menu's table, and into its tab ring when
    // it was in the old one. 0, changing nothing, when a name of the subtree
    // is taken here, the parent lies in the subtree, or a bound would be passed.
    int MoveElement(UiElement* pParent, UiElement* pElement);
    UiElement* FindElement(const char* pName) const;
    UiButton* FindButton(const char* pName) const;
    UiTextBox* FindTextBox(const char* pName) const;
    UiCheckBox* FindCheckBox(const char* pName) const;
    UiIconGrid* FindIconGrid(const char* pName) const;
    UiEdit* FindEdit(const char* pName) const;
    UiScrollBar* FindScrollBar(const char* pName) const;
    UiTextListBox* FindTextListBox(const char* pName) const;
    UiProgressBar* FindProgressBar(const char* pName) const;
    UiImageArray* FindImageArray(const char* pName) const;
    UiElement* NextElement(UiElement* pElement) const;
    int SetElementCallback(const char* pName, int index, void (*pfn)(UiElement*, int));
    int SetCallbackByType(int32_t elementType, int index, void (*pfn)(UiElement*, int));
    void SetFocus(UiElement* pElement);
    int AddToTabRing(UiElement* pElement);
    void FocusNext();
    void FocusPrevious();
    void CallKeyHandler();
    int PlayMusic();
    void FadeIn(float duration);
    void FadeOut(float duration);
    void Update();
    void Draw(float drawX, float drawY);

    // Mouse position relative to the menu, from the cursor.
    void ComputeMouse();
    // True when the mouse (as last computed) lies on a quad, or for a menu
    // without quads on an element.
    bool ContainsMouse() const;
    float DrawAlpha() const;

    UiMenuCallback pfnFrame = nullptr;
    UiMenuCallback pfnAfterDraw = nullptr;
    UiMenuCallback pfnOpen = nullptr;
    UiMenuCallback pfnClose = nullptr;
    UiMenuCallback pfnKeyHandler = nullptr;
    UiMenuMusicCallback pfnMusic = nullptr;
    UiMenuEventFilter pfnEventFilter = nullptr;
    StdHashtable* pElementTable = nullptr;
    float fadeStart = 0.0f, fadeTarget = 0.0f, fadeDuration = 0.0f, fadeElapsed = 0.0f;
    char name[UIMENU_NAME_LEN] = {};
    char music[UIMENU_MUSIC_LEN] = {};
    uint32_t flags = 0;
    float maxAlpha = 255.0f;
    float curAlpha = 0.0f;
    int32_t x = 0, y = 0;
    UiElement* pMainElement = nullptr;
    UiElement* pFirstElement = nullptr;
    UiElement* pFocusElement = nullptr;
    UiElement* pTabRing = nullptr;
    int32_t mouseX = 0, mouseY = 0;
    uint32_t pixelType = UIMAIN_PIXEL_16;
    UiMenu* pNext = nullptr;
    UiMenu* pPrev = nullptr;
    UiQuad* pFirstQuad = nullptr;
    int32_t minX = 320, minY = 200, maxX = 320, maxY = 200;
    int32_t visGroup = 0;
    UiMenuLayer* pLayer = nullptr;

private:
    void Unlink();
    void LinkTopLevel(UiElement* pElement);
    int InsertName(UiElement* pElement);
};

// Deletes the queued elements (UiElement::Destroy), then the queued menus.
void uiMenu_FlushDeleted();
void uiMenu_PushLayer();
void uiMenu_PopLayer();
void uiMenu_PopAllLayers();
// Closes every menu of the on-top layer and frees the layer record.
void uiMenu_CloseOnTopLayer();
UiMenu* uiMenu_GetTopLayerMenu();
UiMenu* uiMenu_FindFocusMenu(UiMenuLayer* pLayer);
int uiMenu_UpdateAll();
int uiMenu_DrawAll();
int uiMenu_ParseQuadKey(UiQuad* pQuad, const char* pToken);

// Splits a layout token "key=value" (the value ends at a further "="), each
// part bounded by its buffer; 0 when the token has no key or no value or a
// part does not fit.
int uiMenu_SplitToken(const char* pToken, char* pKey, size_t keySize, char* pValue, size_t valueSize);
// Reads count comma-separated integers ("%d,%d"); 1 when all were read.
// Values beyond the 32-bit range are refused.
int uiMenu_ParseInts(const char* pValue, int32_t* pOut, int count);
// Reads a position "x,y" of at most UIELEMENT_MAX_POS from the origin.
int uiMenu_ParsePos(const char* pValue, int32_t* pOut);
// Reads one integer as "%i" does (0x hexadecimal, 0 octal, else decimal).
int uiMenu_ParseInt(const char* pValue, uint32_t* pOut);
