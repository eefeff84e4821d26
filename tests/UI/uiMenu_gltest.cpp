// A menu built from a small layout and drawn by the OpenGL driver (under Xvfb
// with Mesa's software rasterizer), read back through the frame-buffer lock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiElement.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/tgaWriter.h"

namespace {

constexpr int W = 320, H = 240;

// The layout lines the game screens read: quads, elements and menu keys.
UiMenu* LoadLayout(const std::string& text)
{
    auto* menu = new UiMenu();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string t; words >> t;) tokens.push_back(t);
        if (tokens.empty() || tokens[0][0] == ';') continue;
        if (tokens[0] == "quad") {
            auto* q = new UiQuad();
            bool ok = true;
            for (size_t i = 1; i < tokens.size() && ok; ++i) ok = uiMenu_ParseQuadKey(q, tokens[i].c_str());
            if (ok) menu->AddQuad(q);
            else {
                if (q->pBitmap) q->pBitmap->Release();
                delete q;
            }
        } else if (tokens[0] == "element" && tokens.size() > 1 && tokens[1] == "static") {
            auto* e = new UiElement();
            e->flags |= UIELEMENT_IN_TREE;
            e->pMenu = menu;
            bool ok = true;
            for (size_t i = 2; i < tokens.size() && ok; ++i) ok = e->ParseKey(tokens[i].c_str(), menu);
            if (!ok || !menu->AddElement(nullptr, e)) {
                delete e;
                continue;
            }
            uiResource_AddElement(e);
            e->Refresh();
        } else {
            menu->ParseKey(tokens[0].c_str());
        }
    }
    return menu;
}

void AddTga(const char* name, int w, int h, uint32_t argb)
{
    std::vector<uint8_t> bytes = tgaWriter_Write(tgaWriter_MakeImage(w, h, argb));
    platFile_AddMemoryFile(name, bytes.data(), bytes.size());
}

class UiMenuGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(renderMain_LoadDll("gfxcore.dll"), 1);
        stdDebug_nAssertions = 0;
        window = SDL_CreateWindow("ui menu test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderOptions.SetDefaults();
        renderOptions.renderFlags |= RENDER_FLAG_WINDOWED;
        renderOptions.optionFlags |= RENDER_OPTION_NOVSYNC | RENDER_OPTION_32BIT;
        renderOptions.screenWidth = W;
        renderOptions.screenHeight = H;
        renderOptions.screenDepth = 32;
        ASSERT_NE(funcMain_Startup(window), nullptr);
        ASSERT_EQ(funcMain_Open(&renderOptions), 1);
        funcMain_SetGamma(1.0, 1.0, 1.0);
        funcMain_Clear(0, 0);
        stdFile_Startup();
        stdBitmap_Startup();
        bStartedBitmaps = !renderBitmap_bStartup && renderBitmap_Startup();
        uiMain_Startup();
        uiMain_SetScreenSize(float(W), float(H));
    }
    void TearDown() override
    {
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        uiMain_Shutdown();
        if (bStartedBitmaps) renderBitmap_Shutdown();
        platFile_ClearMemoryFiles();
        // Bitmaps are the renderer's: a later test in this process starts it afresh.
        if (renderBitmap_bStartup) renderBitmap_Shutdown();
        stdBitmap_Shutdown();
        stdFile_Shutdown();
        renderOptions.optionFlags &= ~RENDER_OPTION_32BIT;
        funcMain_Close();
        funcMain_Shutdown();
        if (window) SDL_DestroyWindow(window);
    }
    bool bStartedBitmaps = false;
    // Red, green, blue of a screen pixel (y downward).
    uint32_t At(int x, int y)
    {
        RasterLockInfo info = {};
        const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
        uint32_t rgb = 0xDEADBEEF;
        if (p && info.depth == 32) {
            const uint8_t* q = p + y * info.pitch + x * 4;
            rgb = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        funcMain_UnlockBuffer();
        return rgb;
    }
    SDL_Window* window = nullptr;
};

} // namespace

TEST_F(UiMenuGlTest, LayoutMenuDrawsItsQuadWithTheElementCompositedIn)
{
    AddTga("panel.tga", 128, 128, 0xFF0000FF);
    AddTga("red.tga", 64, 64, 0xFFFF0000);
    UiMenu* menu = LoadLayout(
        "; a panel with a red square in its lower-left corner\n"
        "name=glmenu\n"
        "pos=0,0\n"
        "quad mat=panel.tga pos=0,0 size=128,128\n"
        "element static name=square pos=0,0 size=64,64 bitmap=red\n"
        "element static name=broken pos=0,0 size=1,1 bitmap=missing\n");
    ASSERT_NE(menu->pFirstQuad, nullptr);
    EXPECT_NE(menu->FindElement("square"), nullptr);
    EXPECT_EQ(menu->FindElement("broken"), nullptr);
    menu->Open();
    uiMain_Update();
    funcMain_Clear(0, 0);
    EXPECT_EQ(uiMain_Draw(), 1);
    // At half scale the quad covers x 0-64 and y 176-240 of the screen; the
    // square its lower-left quarter.
    EXPECT_EQ(At(16, 230), 0xFF0000u);
    EXPECT_EQ(At(48, 190), 0x0000FFu);
    EXPECT_EQ(At(16, 190), 0x0000FFu);
    EXPECT_EQ(At(200, 50), 0x000000u);
    menu->Destroy();
}

// Two panels meet at layout y 70; a box laid off-centre across that seam keeps
// its lower nine rows in the lower panel and its upper nine in the upper one,
// each at its own place in that panel's bitmap, and is drawn whole.
TEST_F(UiMenuGlTest, BoxAcrossTwoPanelsLandsInBothAtItsPlace)
{
    constexpr int kBoxX = 57, kBoxY = 61, kBoxW = 30, kBoxH = 18;
    constexpr uint32_t kTop = 0xFF0000FFu, kBottom = 0xFF008080u;
    // Each row its own colour: green below the seam, red above, the row in blue.
    TgaImage box = tgaWriter_MakeImage(kBoxW, kBoxH);
    for (int r = 0; r < kBoxH; ++r)
        for (int c = 0; c < kBoxW; ++c) box.At(c, r) = (r < 9 ? 0xFF00FF00u : 0xFFFF0000u) | uint32_t(r * 8 + 4);
    std::vector<uint8_t> bytes = tgaWriter_Write(box);
    platFile_AddMemoryFile("box.tga", bytes.data(), bytes.size());
    AddTga("top.tga", 96, 64, kTop);
    AddTga("bottom.tga", 96, 48, kBottom);
    UiMenu* menu = LoadLayout(
        "name=seam\n"
        "pos=0,0\n"
        "quad mat=top.tga pos=40,70 size=96,64\n"
        "quad mat=bottom.tga pos=40,22 size=96,48\n"
        "element static name=box pos=57,61 size=30,18 bitmap=box\n");
    menu->Open();
    uiMain_Update();
    funcMain_Clear(0, 0);
    EXPECT_EQ(uiMain_Draw(), 1);

    // Every pixel of both panels' bitmaps against the layout: the box's pixel
    // where the box lies over it, else the panel's own.
    int numQuads = 0;
    for (UiQuad* q = menu->pFirstQuad; q; q = q->pNext, ++numQuads) {
        ASSERT_NE(q->pBitmap, nullptr);
        ASSERT_EQ(stdBitmap_BytesPerPixel(q->pBitmap->pixelType), 4u);
        const uint32_t ground = q->y == 70 ? kTop : kBottom;
        int wrong = 0;
        for (int j = 0; j < q->height; ++j) {
            for (int i = 0; i < q->width; ++i) {
                const uint8_t* p = q->pBitmap->pPixels + (size_t(j) * q->pBitmap->width + i) * 4;
                uint32_t got = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                int X = q->x + i, Y = q->y + j;
                bool inBox = X >= kBoxX && X < kBoxX + kBoxW && Y >= kBoxY && Y < kBoxY + kBoxH;
                uint32_t want = inBox ? box.At(X - kBoxX, Y - kBoxY) : ground;
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "quad at y " << q->y << ", row " << j << " column " << i << ": " << std::hex
                                  << got << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0) << "quad at y " << q->y;
    }
    EXPECT_EQ(numQuads, 2);

    // The frame at half scale, y downward: the box's upper part red, its lower
    // part green, the lower panel's bottom rows its own colour.
    EXPECT_EQ(At(36, 202) & 0xFFFF00u, 0xFF0000u);  // layout y 74-76
    EXPECT_EQ(At(36, 207) & 0xFFFF00u, 0x00FF00u);  // layout y 64-66
    EXPECT_EQ(At(36, 227), kBottom & 0xFFFFFFu);     // layout y 24-26
    EXPECT_EQ(At(36, 180), kTop & 0xFFFFFFu);        // layout y 114-116
    // The rows along each panel's bottom edge show that panel's own bottom
    // row, nothing of its top row: the lower panel's last row stays its
    // colour below the box, the upper panel's first row over the box is red.
    EXPECT_EQ(At(36, 228), kBottom & 0xFFFFFFu);     // layout y 22-24
    EXPECT_EQ(At(60, 228), kBottom & 0xFFFFFFu);
    EXPECT_EQ(At(36, 204) & 0xFFFF00u, 0xFF0000u);  // layout y 70-72
    EXPECT_EQ(At(60, 204), kTop & 0xFFFFFFu);
    menu->Destroy();
}
