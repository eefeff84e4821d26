/*
 * Shows timed texts, each built on a small menu of its own: a row of quads with blank bitmaps
 * under a single text box. uiFloatText_Display builds one and links it at the head of a global
 * list; uiFloatText_DrawAll then steps each listed text and draws the ones still alive. Startup
 * must run first if callers pass no font. Deletion unlinks a text, and an update deletes it once
 * its life is over, so a kept pointer can go stale in any frame unless ppHandle is set.
 */
#include "UI/uiFloatText.h"

#include "Render/rasterLib.h"
#include "Render/renderBitmap.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdFont.h"

UiFloatText* uiFloatText_pList = nullptr;
StdFont* uiFloatText_pDefaultFont = nullptr;

UiFloatText::~UiFloatText()
{
    // The head moves only if it really is this text, so a text that was never linked leaves the
    // list alone.
    if (pPrev) pPrev->pNext = pNext;
    else if (uiFloatText_pList == this) uiFloatText_pList = pNext;
    if (pNext) pNext->pPrev = pPrev;
    pNext = pPrev = nullptr;
    // The caller's handle may name another text by now, so it is cleared only while it still
    // points here.
    if (ppHandle && *ppHandle == this) *ppHandle = nullptr;
    ppHandle = nullptr;
    // The menu has no element table to take the box out of.
    if (pTextBox) pTextBox->flags &= ~UIELEMENT_IN_TABLE;
    delete pMenu;
    pMenu = nullptr;
    pTextBox = nullptr;
}

void uiFloatText_Startup()
{
    uiFloatText_pDefaultFont = uiResource_GetFont(2);
}

// The destructor moves the list head on, which is what ends this loop.
void uiFloatText_ClearAll()
{
    while (uiFloatText_pList) delete uiFloatText_pList;
}

void uiFloatText_Shutdown()
{
    uiFloatText_ClearAll();
    uiFloatText_pDefaultFont = nullptr;
}

// The smallest power of two from 2 that holds n, at most one piece.
static uint32_t uiFloatText_PieceSize(uint32_t n)
{
    uint32_t s = 2;
    while (s < n && s < UIFLOATTEXT_MAX_PIECE) s <<= 1;
    return s;
}

UiFloatText* uiFloatText_Display(StdFont* pFont, const char* pText, uint32_t life, uint32_t fadeIn, uint32_t fadeOut,
                                 uint32_t lines, uint32_t x, uint32_t y, float speed)
{
    if (!pText || !pText[0]) return nullptr;
    if (!pFont) pFont = uiFloatText_pDefaultFont;
    if (!pFont) return nullptr;

    int32_t textWidth = stdFont_GetStringWidth(pFont, pText);
    uint32_t w = textWidth > 0 ? uint32_t(textWidth) : 0;
    if (w > UIFLOATTEXT_MAX_WIDTH) w = UIFLOATTEXT_MAX_WIDTH;
    // However many lines a caller asks for, the text is no taller than its
    // bitmaps, so nothing is composited past them.
    uint64_t tall = (uint64_t(lines) + 1) * pFont->lineHeight;
    uint32_t h = tall > UIFLOATTEXT_MAX_PIECE ? UIFLOATTEXT_MAX_PIECE : uint32_t(tall);

    auto* pMenu = new UiMenu();
    pMenu->flags |= UIMENU_SHADOW;
    uint32_t bitmapHeight = uiFloatText_PieceSize(h);
    uint32_t pixelType = uiMain_GetCanvasPixelType();
    // A width of 300 becomes a 256 piece at x 0 and a 64 piece at x 256 whose quad is just 44
    // wide. If a bitmap can't be created its quad is left out, but done and left still move on, so
    // the loop ends.
    uint32_t done = 0, left = w;
    while (left > 0) {
        uint32_t pieceWidth = uiFloatText_PieceSize(left);
        uint32_t quadWidth = pieceWidth < left ? pieceWidth : left;
        RenderBitmap* pBitmap = renderBitmap_CreateBlank(int(pieceWidth), int(bitmapHeight), pixelType);
        if (pBitmap) {
            pBitmap->Precache();
            auto* pQuad = new UiQuad();
            pQuad->pBitmap = pBitmap;
            pQuad->x = int32_t(done);
            pQuad->y = 0;
            pQuad->width = int32_t(quadWidth);
            pQuad->height = int32_t(h);
            pMenu->AddQuad(pQuad);
        }
        done += pieceWidth;
        left -= quadWidth;
    }

    auto* pBox = new UiTextBox();
    pBox->x = 0;
    pBox->y = 0;
    pBox->width = int32_t(w);
    pBox->height = int32_t(h);
    pBox->pFont = pFont->name[0] ? uiResource_LoadFont(pFont->name) : nullptr;
    // A count above the int32_t range would turn negative in the cast.
    pBox->SetMaxItems(int32_t(lines > 0x7FFFFFFF ? 0x7FFFFFFF : lines));
    pBox->pMenu = pMenu;
    pMenu->pMainElement = pBox;
    pMenu->pFirstElement = pBox;
    pBox->flags |= UIELEMENT_IN_TABLE | UIELEMENT_IN_TREE | UIELEMENT_CAPTURE_RESTORE;
    pBox->ComputeClipping();
    pBox->Refresh();

    auto* pFloat = new UiFloatText();
    pFloat->pMenu = pMenu;
    pFloat->pTextBox = pBox;
    pFloat->fadeIn = fadeIn;
    pFloat->fadeOut = fadeOut;
    uint32_t now = stdClock.realTime;
    // Both times start equal, so the first update moves the text by the time since its creation.
    pFloat->startTime = pFloat->lastUpdate = now;
    pFloat->endTime = now + life;
    pFloat->speed = speed;
    pFloat->x = float(x);
    pFloat->y = pFloat->drawY = float(y);
    pFloat->pNext = uiFloatText_pList;
    if (uiFloatText_pList) uiFloatText_pList->pPrev = pFloat;
    uiFloatText_pList = pFloat;
    pBox->AddText(pText, 0);
    return pFloat;
}

int uiFloatText_Update(UiFloatText* p)
{
    if (!p) return 0;
    uint32_t now = stdClock.realTime;
    // The text still lives at now == endTime. Past this test remaining can't wrap below zero, and
    // after the delete p must not be touched.
    if (now > p->endTime) {
        delete p;
        return 0;
    }
    if (p->pTextBox) {
        p->pTextBox->Redraw();
        UiElement::RedrawTree(p->pTextBox);
    }
    uint32_t elapsed = now - p->startTime, remaining = p->endTime - now;
    // Fade-in wins where the two fades overlap. With fadeIn 500, an elapsed time of 125 gives 125
    // / 500 * 255 = 63.75. A fade length of 0 is skipped, so nothing is divided by zero.
    if (p->fadeIn && elapsed < p->fadeIn) p->pMenu->maxAlpha = float(elapsed) / float(p->fadeIn) * 255.0f;
    else if (p->fadeOut && remaining < p->fadeOut) p->pMenu->maxAlpha = float(remaining) / float(p->fadeOut) * 255.0f;
    if (p->speed != 0.0f) {
        // Speed is the distance per 1000 clock units: 20 over a step of 50 adds 1.0 to y.
        p->y += float(now - p->lastUpdate) * 0.001f * p->speed;
        p->drawY = p->y;
    }
    p->lastUpdate = now;
    return 1;
}

void uiFloatText_DrawAll()
{
    for (UiFloatText* p = uiFloatText_pList; p;) {
        // Read before the update, which may free p.
        UiFloatText* pNextText = p->pNext;
        uiFloatText_Update(p);
        p = pNextText;
    }
    for (UiFloatText* p = uiFloatText_pList; p; p = p->pNext) {
        if (p->pMenu && !p->bHidden) p->pMenu->Draw(p->x, p->drawY);
    }
}
