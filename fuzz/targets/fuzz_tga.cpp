// TGA images through the bitmap loader, read from the file layer as a memory
// file into every pixel type; a 32-bit read is written again by the writer
// and must load to the same pixels.

#include <cstring>
#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderOptions.h"
#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/tgaWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    stdBitmap_Startup();
    renderBitmap_Startup();
    return 0;
}

namespace {

StdBitmap* LoadBytes(const char* name, const uint8_t* data, size_t size, uint32_t pixelType)
{
    // In the category's first folder, so that finding it asks no disk.
    std::string path = std::string("Ui/Materials/") + name;
    platFile_AddMemoryFile(path.c_str(), data, size);
    StdBitmap* bm = stdBitmap_Load(name, pixelType, FILE_CATEGORY_MATERIALS);
    platFile_RemoveMemoryFile(path.c_str());
    return bm;
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    StdByteReader r(data, size);
    StdTgaHeader h;
    stdBitmap_ReadTgaHeader(&h, r);
    StdByteReader r2(data, size);
    stdBitmap_HasPartialAlpha(r2);

    StdBitmap* argb = nullptr;
    for (uint32_t type = 0; type < STDBITMAP_NUM_TYPES; ++type) {
        StdBitmap* bm = LoadBytes("fuzz.tga", data, size, type);
        if (!bm) continue;
        FUZZ_CHECK(bm->width == h.width && bm->height == h.height && bm->pixelType == type);
        if (type == STDBITMAP_ARGB8888) {
            argb = stdBitmap_Copy(bm);
        } else {
            // Blits between types of one size, clipped at odd places.
            StdBitmap* small = stdBitmap_CreateFilled(5, 3, 1, 2, 3, 4, type);
            if (small && stdBitmap_BytesPerPixel(type) == 4) {
                stdBitmap_Blit32(small, -2, 1, 9, 9, bm, bm->width - 2, -1);
                stdBitmap_BlitTransparent32(small, 1, -1, 70000, 2, bm, 0, 0);
            } else if (small && stdBitmap_BytesPerPixel(type) == 2) {
                stdBitmap_Blit16(small, 3, 2, 4, 4, bm, -3, bm->height - 1);
                stdBitmap_BlitTransparent16(small, -1, -1, 3, 3, bm, 1, 1);
            }
            if (small) stdBitmap_Release(small);
        }
        stdBitmap_Release(bm);
    }

    // The render bitmaps' own reading of the same bytes, with reduction.
    platFile_AddMemoryFile("Ui/Materials/fuzz.tga", data, size);
    const uint32_t options[] = {0, RENDER_OPTION_32BIT};
    const uint32_t gets[] = {0, RENDERBITMAP_GET_ALPHA4, RENDERBITMAP_GET_NOREDUCE};
    for (uint32_t o : options) {
        for (uint32_t g : gets) {
            renderOptions.optionFlags = o;
            renderOptions.maxMipSize = 4;
            renderOptions.skipMips = 1;
            if (RenderBitmap* rb = renderBitmap_Get("fuzz.tga", g)) rb->Release();
        }
    }
    renderOptions.optionFlags = 0;
    platFile_RemoveMemoryFile("Ui/Materials/fuzz.tga");

    if (!argb) return 0;

    TgaImage img;
    img.width = argb->width;
    img.height = argb->height;
    img.argb.resize(size_t(img.width) * img.height);
    for (size_t i = 0; i < img.argb.size(); ++i) {
        const uint8_t* p = argb->pPixels + 4 * i;
        img.argb[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    std::vector<uint8_t> bytes = tgaWriter_Write(img);
    StdBitmap* back = LoadBytes("again.tga", bytes.data(), bytes.size(), STDBITMAP_ARGB8888);
    FUZZ_CHECK(back != nullptr);
    FUZZ_CHECK(back->width == argb->width && back->height == argb->height);
    FUZZ_CHECK(std::memcmp(back->pPixels, argb->pPixels, img.argb.size() * 4) == 0);
    stdBitmap_Release(back);
    stdBitmap_Release(argb);
    return 0;
}
