/*
 * Sets up and tears down the interface for a test, with fonts and pictures served from memory
 * files. Startup brings up files, bitmaps and then the interface, and resets globals that an
 * earlier test in the process may have changed; shutdown goes the other way. The remaining helpers
 * make bitmaps and quads and read or fill raw pixels.
 */
#include "support/uiTestKit.h"

#include <cstring>
#include <vector>

#include "Render/rasterLib.h"
#include "Render/renderBitmap.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "support/kfdWriter.h"
#include "support/tgaWriter.h"

const char* const UITESTKIT_FONT = "uitest.kfd";

// Makes a font of solid 4 by 6 glyphs that share one advance, so a test can work out text widths
// by counting letters.
void uiTestKit_AddFont(const char* pName)
{
    KfdFontSource f;
    f.lineHeight = UITESTKIT_LINE_HEIGHT;
    const char* pChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*|-._";
    for (const char* p = pChars; *p; ++p) {
        f.glyphs[static_cast<unsigned char>(*p)] = kfdWriter_MakeGlyph(4, 6, 255, UITESTKIT_ADVANCE);
    }
    // Replaces the glyph the loop made: W alone is wider, which shows up code that takes one width
    // for all letters.
    f.glyphs['W'] = kfdWriter_MakeGlyph(8, 6, 255, 10);
    // The space moves the pen but is given no picture.
    f.glyphs[' '].advance = UITESTKIT_ADVANCE;
    std::vector<uint8_t> bytes = kfdWriter_Write(f);
    platFile_AddMemoryFile(pName, bytes.data(), bytes.size());
}

void uiTestKit_Startup()
{
    stdFile_Startup();
    stdBitmap_Startup();
    // Every test of the kit starts on an empty bitmap table, whatever an
    // earlier test of the process left, and leaves none behind.
    if (renderBitmap_bStartup) renderBitmap_Shutdown();
    renderBitmap_Startup();
    uiTestKit_AddFont(UITESTKIT_FONT);
    // The interface's pixel format follows the render options: their
    // defaults, whatever an earlier test of the process set.
    renderOptions.SetDefaults();
    // Clock, keys and mouse movement are plain globals and would carry over from the test before.
    stdClock = StdClock{};
    std::memset(stdInput_aKeys, 0, sizeof stdInput_aKeys);
    stdInput_mouseDX = stdInput_mouseDY = stdInput_mouseDZ = 0;
    uiMain_Startup();
    uiMain_SetScreenSize(640.0f, 480.0f);
    uiCursor_pCurrent = uiCursor_pPrevious = nullptr;
    uiCursor_Show();  // shown at start, as in a fresh process
}

void uiTestKit_Shutdown()
{
    uiMain_Shutdown();
    // Drops the files added by name, so the next test cannot find this one's fonts or pictures.
    platFile_ClearMemoryFiles();
    if (renderBitmap_bStartup) renderBitmap_Shutdown();
    stdBitmap_Shutdown();
    stdFile_Shutdown();
}

void uiTestKit_AddTga(const std::string& name, int width, int height, uint32_t argb)
{
    std::vector<uint8_t> bytes = tgaWriter_Write(tgaWriter_MakeImage(width, height, argb));
    // Only a name without a dot gets the extension: "button" becomes "button.TGA", while
    // "button.tga" stays as it is.
    std::string path = name.find('.') == std::string::npos ? name + ".TGA" : name;
    platFile_AddMemoryFile(path.c_str(), bytes.data(), bytes.size());
}

RenderBitmap* uiTestKit_Blank(int width, int height, uint32_t pixelType)
{
    return renderBitmap_CreateBlank(width, height, pixelType);
}

UiQuad* uiTestKit_AddQuad(UiMenu* pMenu, int x, int y, int width, int height, uint32_t pixelType, int bitmapWidth,
                          int bitmapHeight)
{
    auto* q = new UiQuad();
    // A bitmap size of 0 means the quad's own size without its sign: width -32 gives a bitmap 32
    // wide, while the quad keeps -32.
    q->pBitmap = uiTestKit_Blank(bitmapWidth ? bitmapWidth : (width < 0 ? -width : width),
                                 bitmapHeight ? bitmapHeight : (height < 0 ? -height : height), pixelType);
    q->x = x;
    q->y = y;
    q->width = width;
    q->height = height;
    pMenu->AddQuad(q);
    return q;
}

static uint32_t uiTestKit_Read(const uint8_t* pPixels, uint32_t pixelType, int width, int x, int y)
{
    uint32_t bpp = stdBitmap_BytesPerPixel(pixelType);
    // Rows are taken to follow each other without padding, and x and y are not checked against the
    // size.
    const uint8_t* p = pPixels + (size_t(y) * width + x) * bpp;
    if (bpp == 4) return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    // Any size but four bytes is read as two, low byte first: bytes 34 12 in hex give 0x1234.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t uiTestKit_Pixel(const StdBitmap* b, int x, int y)
{
    return uiTestKit_Read(b->pPixels, b->pixelType, b->width, x, y);
}

uint32_t uiTestKit_Pixel(const RenderBitmap* b, int x, int y)
{
    return uiTestKit_Read(b->pPixels, b->pixelType, b->width, x, y);
}

void uiTestKit_Fill(StdBitmap* b, uint32_t value)
{
    uint32_t bpp = stdBitmap_BytesPerPixel(b->pixelType);
    size_t n = size_t(b->width) * b->height;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = b->pPixels + i * bpp;
        // Writes the value low byte first, the order the pixel reader uses. In a two-byte format
        // only the low 16 bits are kept, so 0xFFFF1234 fills with 0x1234.
        for (uint32_t k = 0; k < bpp; ++k) p[k] = uint8_t(value >> (8 * k));
    }
}

