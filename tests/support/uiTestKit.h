#pragma once
// Fixtures for the widget toolkit's tests: a small font and bitmaps held as
// memory files of the file layer, render bitmaps to make quads of, and the
// reset of the toolkit's globals between tests.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UI/uiMenu.h"
#include "base/stdDebug.h"

struct RenderBitmap;
struct StdBitmap;

// "uitest.kfd": line height 8; A-Z, a-z, 0-9, '*', '|', '-', '.' and '_'
// advance 6 (a 4 by 6 glyph); ' ' advances 6 and draws nothing; 'W' advances 10.
constexpr uint32_t UITESTKIT_LINE_HEIGHT = 8;
constexpr int UITESTKIT_ADVANCE = 6;
extern const char* const UITESTKIT_FONT;

// The test font as a memory file under another name.
void uiTestKit_AddFont(const char* pName);

// Starts the file layer (memory files only) and the toolkit with the test
// font under the name above. The default fonts are not in the tree.
void uiTestKit_Startup();
void uiTestKit_Shutdown();

// A memory TGA of one colour (0xAARRGGBB) under the name, loadable as a UI
// bitmap ("name.TGA" when the name has no extension) or as a material.
void uiTestKit_AddTga(const std::string& name, int width, int height, uint32_t argb);

// A blank render bitmap of the pixel type (2 or 5); the quad that owns it releases it.
RenderBitmap* uiTestKit_Blank(int width, int height, uint32_t pixelType);
// A quad of a blank bitmap, added to the menu.
UiQuad* uiTestKit_AddQuad(UiMenu* pMenu, int x, int y, int width, int height, uint32_t pixelType,
                          int bitmapWidth = 0, int bitmapHeight = 0);

// One pixel of a bitmap (16 or 32 bits), row 0 the bottom.
uint32_t uiTestKit_Pixel(const StdBitmap* pBitmap, int x, int y);
uint32_t uiTestKit_Pixel(const RenderBitmap* pBitmap, int x, int y);
// Fills a 16- or 32-bit bitmap with one stored value.
void uiTestKit_Fill(StdBitmap* pBitmap, uint32_t value);

// An element of class T built as the layout loader builds one: its menu set,
// each token applied (a refused token fails the test), added at the top
// level, refreshed.
template <typename T>
T* uiTestKit_Make(UiMenu* pMenu, const std::vector<std::string>& tokens);

// A started toolkit with one closed menu of one 256 by 256 quad (16-bit),
// destroyed at the end; no assertion may fire in between.
class UiToolkitTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
        menu = new UiMenu();
        menu->pixelType = 2;
        uiTestKit_AddQuad(menu, 0, 0, 256, 256, 2);
    }
    void TearDown() override
    {
        menu->Destroy();
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    template <typename T>
    T* Make(const std::vector<std::string>& tokens)
    {
        return uiTestKit_Make<T>(menu, tokens);
    }
    UiMenu* menu = nullptr;
};

template <typename T>
T* uiTestKit_Make(UiMenu* pMenu, const std::vector<std::string>& tokens)
{
    auto* e = new T();
    e->pMenu = pMenu;
    for (const std::string& t : tokens) EXPECT_EQ(e->ParseKey(t.c_str(), pMenu), 1) << t;
    EXPECT_EQ(pMenu->AddElement(nullptr, e), 1);
    e->Refresh();
    return e;
}
