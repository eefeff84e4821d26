/*
 * Draws a bar by copying part of a ready-painted fill bitmap over the element's surface. Refresh
 * prepares the bitmaps: a copy of the surface as background and, unless a layout key already
 * supplied one, a fill painted in the element's colour. SetValue and SetRange keep the value
 * inside the range and ask for a redraw, and DrawContent then turns the value into a pixel width
 * through FilledWidth.
 */
#include "UI/uiProgressBar.h"

#include <cstring>

#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"

UiProgressBar::UiProgressBar()
{
    type = UIELEMENTTYPE_PROGRESSBAR;
}

UiProgressBar::~UiProgressBar()
{
    uiResource_ReleaseBitmap(pFill);
    pFill = nullptr;
}

static void uiProgressBar_Fill(StdBitmap* pBitmap, uint16_t color)
{
    // Writes the low byte first. In the four-byte case a five-bit channel of 16 becomes 16 * 255 /
    // 31 = 131, and 31 becomes 255.
    if (!pBitmap || !pBitmap->pPixels) return;
    size_t count = size_t(pBitmap->width) * pBitmap->height;
    uint32_t bpp = stdBitmap_BytesPerPixel(pBitmap->pixelType);
    uint8_t* p = pBitmap->pPixels;
    if (bpp == 2) {
        for (size_t i = 0; i < count; ++i, p += 2) { p[0] = color & 0xFF; p[1] = color >> 8; }
    } else if (bpp == 4) {
        // The ARGB1555 colour widened to eight bits a channel.
        uint8_t r = uint8_t(((color >> 10) & 31) * 255 / 31), g = uint8_t(((color >> 5) & 31) * 255 / 31);
        uint8_t b = uint8_t((color & 31) * 255 / 31), a = (color & 0x8000) ? 255 : 0;
        for (size_t i = 0; i < count; ++i, p += 4) { p[0] = b; p[1] = g; p[2] = r; p[3] = a; }
    }
}

void UiProgressBar::Refresh()
{
    UiElement::Refresh();
    if (!pRestore && pSurface) pRestore = uiResource_CopyBitmap(pSurface);
    // A fill loaded by the "fillbitmap" key is already set here and is kept.
    if (!pFill && pRestore) {
        pFill = uiResource_CopyBitmap(pRestore);
        uiProgressBar_Fill(pFill, color);
    }
}

int32_t UiProgressBar::FilledWidth() const
{
    float range = maximum - minimum;
    // Written as a negated test so that a NaN is refused as well as an empty range or a zero
    // width.
    if (!(float(width) * range > 0.0f)) return 0;
    // With the range 0 to 100, a value of 25 on a bar 200 wide gives 50 pixels.
    float w = value / range * float(width);
    if (!(w > 0.0f)) return 0;
    if (w > float(width)) return width;
    return int32_t(w);
}

void UiProgressBar::DrawContent()
{
    if (!pSurface || !pFill) return;
    int32_t w = FilledWidth();
    if (w > pFill->width) w = pFill->width;
    if (w <= 0) return;
    // The source starts at pFill->width - w, so the right end of the fill shows: 50 pixels of a
    // 200 wide fill are read from column 150.
    uiElement_Blit(pSurface, 0, 0, w, pFill->height, pFill, pFill->width - w, 0, false);
}

void UiProgressBar::SetValue(float v)
{
    if (v < minimum) v = minimum;
    if (v > maximum) v = maximum;
    if (v == value) return;
    value = v;
    Redraw();
}

void UiProgressBar::SetRange(float newMin, float newMax)
{
    // An empty or reversed range is not taken: the old limits stay and the value goes to zero.
    if (!(newMin < newMax)) {
        value = 0.0f;
    } else {
        minimum = newMin;
        maximum = newMax;
        if (value < minimum) value = minimum;
        if (value > maximum) value = maximum;
    }
    Redraw();
}

int UiProgressBar::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    if (!std::strcmp(key, "fillbitmap")) {
        // Loaded before the old fill is released, so a failed load leaves the bar as it was.
        StdBitmap* pNew = uiResource_LoadBitmap(value, uiMain_GetCanvasPixelType());
        if (!pNew) return 0;
        uiResource_ReleaseBitmap(pFill);
        pFill = pNew;
        return 1;
    }
    return 0;
}
